/*
 * Empties the picture slots by giving each a null QImage.
 */
#include "audio/id3v2/MP3IdImages.h"

void TMP3IdPictures::Clear() {
    for (QImage& slot : FSlots)
        slot = QImage();
}
