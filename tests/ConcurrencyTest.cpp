// One thread renders audio, another automates every parameter, and the
// message thread opens and closes editors that read the meters: run under
// ThreadSanitizer in CI.

#include "MessagePump.h"
#include "gui/WrappedTalvorineAudioProcessorEditor.h"
#include "processor/TalvorineAudioProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST (ConcurrencyTest, AudioAutomationAndEditorsTogether)
{
    const auto settingsFolder = juce::File::createTempFile ("talvorine-settings");
    settingsFolder.createDirectory();
    WrappedTalvorineAudioProcessorEditor::settingsFolderOverride() = settingsFolder;

    TalvorineAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running{ true };
    std::atomic<bool> finite{ true };
    std::atomic<int> blocks{ 0 };

    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            juce::Random random (1);
            while (running.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c, i, random.nextFloat() - 0.5f);
                processor.processBlock (buffer, midi);
                for (int i = 0; i < 256; ++i)
                    if (! std::isfinite (buffer.getSample (0, i)))
                        finite.store (false);
                ++blocks;
            }
        });

    // A sweep of every control each millisecond: denser than any host's
    // automation. Without a pause the editors' updates never let JUCE's
    // message queue run dry, and the loop that drains it, slower under a
    // sanitizer, would not return to the test for minutes.
    std::thread automation (
        [&]
        {
            juce::Random random (2);
            while (running.load())
            {
                for (auto* parameter : processor.getParameters())
                    parameter->setValueNotifyingHost (random.nextFloat());
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    for (int i = 0; i < 10; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        pumpMessages (60); // meter timer, attachments following the automation
    }

    running.store (false);
    audio.join();
    automation.join();
    pumpMessages (10);

    EXPECT_TRUE (finite.load());
    EXPECT_GT (blocks.load(), 10);
    WrappedTalvorineAudioProcessorEditor::settingsFolderOverride() = juce::File();
    settingsFolder.deleteRecursively();
}
