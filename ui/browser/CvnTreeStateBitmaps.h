#pragma once

#include <QImage>

#include <string>

// Three state pictures of a skinned strip, loaded by one base name from
// WorkPath: name + ".bmp", name + "Down.bmp" and name + "Active.bmp". A picture
// whose file is missing (or cannot be decoded) stays as it was; all start empty.
class TCvnTreeStateBitmaps {
public:
    const std::string& WorkPath() const { return FWorkPath; }
    void SetWorkPath(const std::string& path) { FWorkPath = path; }
    const std::string& BitmapName() const { return FBitmapName; }
    // Stores the name and loads the pictures.
    void SetBitmapName(const std::string& name);

    const QImage& NormalBitmap() const { return FNormalBitmap; }
    const QImage& DownBitmap() const { return FDownBitmap; }
    const QImage& ActiveBitmap() const { return FActiveBitmap; }

private:
    void LoadBitmaps();

    std::string FWorkPath;
    std::string FBitmapName;
    QImage FNormalBitmap;
    QImage FDownBitmap;
    QImage FActiveBitmap;
};
