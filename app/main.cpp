#include <QApplication>

#include "app/ProgramClasses.h"
#include "app/ProgramMain.h"
#include "platform/media/MediaPlayer.h"
#include "shell/startup/Startup.h"

// Starts the program's context, runs the entry sequence, and tears the
// context down at the end.
int main(int argc, char *argv[]) {
  // Sound and movies play through QtMultimedia's ffmpeg backend unless the
  // environment names another.
  lumora::ChooseMediaBackend();
  // Every move of the mouse or pen reaches the page: a drag starts on the
  // second or third move after the press, so moves merged while the
  // program was busy would leave a short, quick drag without effect.
  QApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  QApplication app(argc, argv);
  // Taken before start-up makes the program folder the current folder.
  const QString document = lumora::CommandLineDocument();
  lumora::TCoreContext &context = lumora::StartProgramContext(app, lumora::RegisterProgramClasses);
  const int result = lumora::RunProgram(context, app, document);
  lumora::EndProgramContext();
  return result;
}
