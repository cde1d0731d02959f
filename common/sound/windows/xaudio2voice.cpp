#include "xaudio2voice.h"

#include <windows.h>

#include <objbase.h>
#include <xaudio2.h>

#include <atomic>

namespace form::sound {

namespace {

using CreateEngine = HRESULT(WINAPI *)(IXAudio2 **, UINT32, XAUDIO2_PROCESSOR);

// XAudio2 2.9 is part of Windows 10 and 11, 2.8 of Windows 8. Loaded at the
// first beep, so that a program that never beeps never loads it.
CreateEngine engineCreator()
{
    static const CreateEngine create = [] {
        for (const wchar_t *name : {L"xaudio2_9.dll", L"xaudio2_8.dll"}) {
            const HMODULE library = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
            if (!library)
                continue;
            if (const FARPROC function = GetProcAddress(library, "XAudio2Create"))
                return reinterpret_cast<CreateEngine>(reinterpret_cast<void *>(function));
        }
        return CreateEngine{};
    }();
    return create;
}

// A source voice keeps the engine's stream to the device running between
// beeps: a beep is a new buffer on it, never a stream stopped and started
// again, whose restart some audio stacks take tens of milliseconds over.
class XAudio2Voice final : public AlertVoice, private IXAudio2VoiceCallback, private IXAudio2EngineCallback
{
public:
    XAudio2Voice(const AlertSound &sound, std::function<void(std::uint64_t)> ended)
        : m_samples(sound.samples),
          m_ended(std::move(ended))
    {
        m_comInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        const CreateEngine create = engineCreator();
        if (!create || FAILED(create(&m_engine, 0, XAUDIO2_DEFAULT_PROCESSOR))) {
            m_engine = nullptr;
            return;
        }
        m_engine->RegisterForCallbacks(this);
        if (FAILED(m_engine->CreateMasteringVoice(&m_master, XAUDIO2_DEFAULT_CHANNELS,
                                                  XAUDIO2_DEFAULT_SAMPLERATE, 0, nullptr, nullptr,
                                                  AudioCategory_Alerts))) {
            m_master = nullptr;
            return;
        }
        const auto *format = reinterpret_cast<const WAVEFORMATEX *>(sound.format.data());
        if (FAILED(m_engine->CreateSourceVoice(&m_source, format, 0, XAUDIO2_DEFAULT_FREQ_RATIO, this)))
            m_source = nullptr;
    }

    ~XAudio2Voice() override
    {
        // Each waits for the engine's thread to leave its callbacks.
        if (m_source)
            m_source->DestroyVoice();
        if (m_master)
            m_master->DestroyVoice();
        if (m_engine) {
            m_engine->UnregisterForCallbacks(this);
            m_engine->Release();
        }
        if (m_comInitialized)
            CoUninitialize();
    }

    bool opened() const { return m_source != nullptr; }

    bool restart(std::uint64_t ring) override
    {
        if (m_failed)
            return false;
        // Stopped first, so that the flush takes the buffer still playing too.
        m_source->Stop(0);
        m_source->FlushSourceBuffers();
        XAUDIO2_BUFFER buffer{};
        buffer.Flags = XAUDIO2_END_OF_STREAM;
        buffer.AudioBytes = UINT32(m_samples.size());
        buffer.pAudioData = reinterpret_cast<const BYTE *>(m_samples.data());
        buffer.pContext = reinterpret_cast<void *>(std::uintptr_t(ring));
        return SUCCEEDED(m_source->SubmitSourceBuffer(&buffer)) && SUCCEEDED(m_source->Start(0));
    }

private:
    // A flushed buffer ends too, with the ring it was started for.
    void STDMETHODCALLTYPE OnBufferEnd(void *context) override { m_ended(std::uintptr_t(context)); }
    // The device went away, or the engine broke: the next ring opens anew.
    void STDMETHODCALLTYPE OnCriticalError(HRESULT) override { m_failed = true; }

    void STDMETHODCALLTYPE OnVoiceProcessingPassStart(UINT32) override {}
    void STDMETHODCALLTYPE OnVoiceProcessingPassEnd() override {}
    void STDMETHODCALLTYPE OnStreamEnd() override {}
    void STDMETHODCALLTYPE OnBufferStart(void *) override {}
    void STDMETHODCALLTYPE OnLoopEnd(void *) override {}
    void STDMETHODCALLTYPE OnVoiceError(void *, HRESULT) override { m_failed = true; }
    void STDMETHODCALLTYPE OnProcessingPassStart() override {}
    void STDMETHODCALLTYPE OnProcessingPassEnd() override {}

    const std::vector<char> &m_samples;
    const std::function<void(std::uint64_t)> m_ended;
    bool m_comInitialized = false;
    IXAudio2 *m_engine = nullptr;
    IXAudio2MasteringVoice *m_master = nullptr;
    IXAudio2SourceVoice *m_source = nullptr;
    std::atomic<bool> m_failed = false;
};

} // namespace

std::unique_ptr<AlertVoice> openXAudio2Voice(const AlertSound &sound,
                                             std::function<void(std::uint64_t)> ended)
{
    auto voice = std::make_unique<XAudio2Voice>(sound, std::move(ended));
    if (!voice->opened())
        return nullptr;
    return voice;
}

} // namespace form::sound
