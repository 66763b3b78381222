/*
 * Reloads the three state pictures as soon as the base name is set, so the work path must be set
 * before it.
 */
#include "ui/CvnTreeStateBitmaps.h"

#include "ui/SkinImage.h"

void TCvnTreeStateBitmaps::SetBitmapName(const std::string& name) {
    FBitmapName = name;
    LoadBitmaps();
}

void TCvnTreeStateBitmaps::LoadBitmaps() {
    ui::ReloadSkinImage(FNormalBitmap, FWorkPath, FBitmapName + ".bmp");
    ui::ReloadSkinImage(FDownBitmap, FWorkPath, FBitmapName + "Down.bmp");
    ui::ReloadSkinImage(FActiveBitmap, FWorkPath, FBitmapName + "Active.bmp");
}
