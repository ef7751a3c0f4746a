/*
 * Configures libFLAC's encoder with this format's fixed settings and passes its output through the
 * QFLACIO glue. In that output, libFLAC's own stream header is replaced by the format's header.
 */
#include "flacioencoder.h"
#include "qflacio.h"

#include <climits>

FLACIOEncoder::FLACIOEncoder(QFLACIO *glue)
    : m_glue(glue)
{
    set_channels(4);
    set_bits_per_sample(8);
    set_sample_rate(44100);
    set_blocksize(4608);
    set_max_lpc_order(8);
    set_do_exhaustive_model_search(true);
    set_min_residual_partition_order(3);
    set_max_residual_partition_order(3);
}

FLACIOEncoder::~FLACIOEncoder() = default;

::FLAC__StreamEncoderWriteStatus FLACIOEncoder::write_callback(const FLAC__byte buffer[], size_t bytes,
                                                               uint32_t samples, uint32_t current_frame)
{
    Q_UNUSED(current_frame)
    if (samples == 0) {
        // Metadata: libFLAC's marker, STREAMINFO and vendor text give way to
        // the format's fixed header, written once in their place.
        if (m_headerWritten)
            return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
        // Set before writing, so any later metadata write (samples == 0) is dropped even if this
        // write fails.
        m_headerWritten = true;
        const QByteArray &header = QFLACIO::streamHeader();
        return m_glue->encoderWrite(header.constData(), header.size()) == 0
                ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
    // encoderWrite takes an int count. A frame larger than INT_MAX would be cut short by the cast,
    // so the encode fails instead.
    if (bytes > size_t(INT_MAX))
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    return m_glue->encoderWrite(reinterpret_cast<const char *>(buffer), int(bytes)) == 0
            ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
            : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
}

void FLACIOEncoder::metadata_callback(const ::FLAC__StreamMetadata *metadata)
{
    // The metadata block itself is not passed on, only the fact that it arrived.
    Q_UNUSED(metadata)
    m_glue->encoderMetadata();
}
