/*
 * Fills the table by position, so the order here must match the fields of VorbisApi.
 */
#include "platform/vorbislib/VorbisLib.h"

namespace platform {

const VorbisApi& VorbisStaticApi() {
    static const VorbisApi api{vbDecOpen, vbDecRead, vbDecSeek,  vbDecClose,
                               vbVersion, vbEncOpen, vbEncWrite, vbEncClose};
    return api;
}

} // namespace platform
