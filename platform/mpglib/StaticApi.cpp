/*
 * Fills the table by position, so the order here must match the fields of MpgLibApi.
 */
#include "platform/mpglib/MpgLib.h"

namespace platform {

const MpgLibApi& MpgLibStaticApi() {
    static const MpgLibApi api{MpgLib_OpenStream,  MpgLib_DecodeChunk, MpgLib_GetBitRate,
                               MpgLib_CloseStream, MpgLib_Version,     MpgLib_Flush};
    return api;
}

} // namespace platform
