/*
 * Turns the user's Default Beep into format and sample bytes held in memory. loadDefaultBeep finds
 * the file's path in the registry and passes it to loadWaveFile, which walks the RIFF chunks with
 * the multimedia I/O calls. soundLength works from the bytes alone. Nothing is kept between calls,
 * and a failed step yields an AlertSound that is still Missing.
 */
#include "alertsound.h"

#include <windows.h>

#include <mmsystem.h>

namespace form::sound {

AlertSound loadWaveFile(const std::wstring &path)
{
    // mmioOpenW takes a writable buffer for the name, so it gets a copy of the caller's string.
    std::wstring name = path;
    HMMIO file = mmioOpenW(name.data(), nullptr, MMIO_READ | MMIO_ALLOCBUF | MMIO_DENYWRITE);
    if (!file)
        return {};
    AlertSound sound;
    MMCKINFO riff{};
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    MMCKINFO chunk{};
    // A short read fails, so a file cut off inside a chunk is not taken for a sound.
    const auto read = [&](std::vector<char> &into) {
        into.resize(chunk.cksize);
        return mmioRead(file, into.data(), LONG(chunk.cksize)) == LONG(chunk.cksize);
    };
    bool ok = mmioDescend(file, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR;
    chunk.ckid = mmioFOURCC('f', 'm', 't', ' ');
    ok = ok && mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR
         && chunk.cksize >= sizeof(PCMWAVEFORMAT) && read(sound.format);
    // Leaves the fmt chunk, so that the search for the samples begins at the next chunk's header.
    ok = ok && mmioAscend(file, &chunk, 0) == MMSYSERR_NOERROR;
    chunk.ckid = mmioFOURCC('d', 'a', 't', 'a');
    ok = ok && mmioDescend(file, &chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR && chunk.cksize > 0
         && read(sound.samples);
    mmioClose(file, 0);
    if (!ok)
        return {};
    // waveOutOpen reads a WAVEFORMATEX, whose cbSize a PCM fmt chunk leaves out.
    if (sound.format.size() < sizeof(WAVEFORMATEX))
        sound.format.resize(sizeof(WAVEFORMATEX), 0);
    sound.kind = AlertSound::Kind::Sound;
    return sound;
}

std::chrono::microseconds soundLength(const AlertSound &sound)
{
    if (sound.kind != AlertSound::Kind::Sound || sound.format.size() < sizeof(WAVEFORMATEX))
        return {};
    const auto *format = reinterpret_cast<const WAVEFORMATEX *>(sound.format.data());
    if (format->nAvgBytesPerSec == 0)
        return {};
    // Multiplied first, in 64 bits, to keep the fraction of a second: 400 bytes at 44100 bytes a
    // second give 9070 microseconds.
    return std::chrono::microseconds(std::int64_t(sound.samples.size()) * 1'000'000
                                     / format->nAvgBytesPerSec);
}

AlertSound loadDefaultBeep()
{
    wchar_t path[MAX_PATH];
    // RegGetValueW counts in bytes, not characters.
    DWORD bytes = sizeof(path);
    // Also gives a REG_EXPAND_SZ, with %SystemRoot% and the like expanded, as
    // the scheme's paths are written.
    const LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"AppEvents\\Schemes\\Apps\\.Default\\.Default\\.Current", nullptr,
                     RRF_RT_REG_SZ, nullptr, path, &bytes);
    if (status != ERROR_SUCCESS)
        return {};
    if (path[0] == L'\0')
        return {AlertSound::Kind::Silenced, {}, {}};
    AlertSound sound = loadWaveFile(path);
    // A bare file name is one of Windows' own sounds, in its media folder.
    wchar_t media[MAX_PATH];
    if (sound.kind == AlertSound::Kind::Missing && !wcschr(path, L'\\')
        && ExpandEnvironmentStringsW(L"%SystemRoot%\\media\\", media, MAX_PATH) > 0)
        sound = loadWaveFile(std::wstring(media) + path);
    return sound;
}

} // namespace form::sound
