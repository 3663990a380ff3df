#pragma once
// A movie's frame as a picture to draw, converted on the processor.
//
// QVideoFrame::toImage converts through a graphics context; where the
// graphics are drawn in software (a classroom PC with no graphics driver,
// the X server of the tests) one frame takes longer than the frame lasts,
// and the program falls behind the movie. The planar and semi-planar YUV
// frames a decoder gives, and the RGB ones, are converted here directly;
// any other kind of frame still goes through toImage.
#include <QImage>

class QVideoFrame;

namespace lumora {

// The frame as an RGB32 (or its own RGB) picture; a null picture for a
// frame that holds none.
QImage VideoFrameImage(const QVideoFrame &aFrame);

} // namespace lumora
