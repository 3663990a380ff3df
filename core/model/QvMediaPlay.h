#pragma once
// The media-file interface of page objects that show or play an outside
// file (still pictures, sound and movie objects): the object's file as its
// media-file reference keeps it. The book walks read file names through it;
// the property box's file field checks and sets a new file through it.
#include <QString>

namespace lumora {

class TCommonObj;

class IQvMediaPlay {
public:
  // The file name as the reference keeps it.
  virtual QString FileName() const = 0;
  // Takes aFile as the object's file.
  virtual void SetFileName(const QString &aFile) { (void)aFile; }
  // Whether aFile may become aObj's file (it exists and its extension fits
  // the object); when not, tells the teacher why. An object that cannot
  // take another file refuses every name.
  virtual bool IsValidFileName(TCommonObj *aObj, const QString &aFile) {
    (void)aObj;
    (void)aFile;
    return false;
  }

protected:
  ~IQvMediaPlay() = default;
};

} // namespace lumora
