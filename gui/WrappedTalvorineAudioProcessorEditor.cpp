#include "gui/WrappedTalvorineAudioProcessorEditor.h"

#include "gui/Artwork.h"
#include "processor/TalvorineAudioProcessor.h"
#include "processor/Utf8Check.h"

#include <cmath>

namespace
{
constexpr int kSaveDelayMs = 3000;
constexpr juce::int64 kLargestSettingsFile = 1 << 20;

// A settings file that is not valid UTF-8 text is unreadable, and JUCE's
// parser must not see it: it is removed, as it holds nothing that could be
// read. Returns false if such a file stays behind.
bool discardUnreadable (const juce::File& file)
{
    if (! file.existsAsFile())
        return true;
    juce::MemoryBlock content;
    const bool readable = file.getSize() <= kLargestSettingsFile && file.loadFileAsData (content) &&
                          (content.isEmpty() || isValidUtf8 (content.getData(), static_cast<int> (content.getSize())));
    return readable || file.deleteFile();
}
} // namespace

WrappedTalvorineAudioProcessorEditor::WrappedTalvorineAudioProcessorEditor (TalvorineAudioProcessor& owner) :
    juce::AudioProcessorEditor (owner), mainPanel (owner), tooltipWindow (this, kTooltipDelayMs),
    resizeGrip (*this, getConstrainer())
{
    addAndMakeVisible (mainPanel);
    auto options = settingsOptions();
    const auto sharedFile = options.getDefaultFile();
    options.commonToAllUsers = false;
    settingsUsable = discardUnreadable (sharedFile) && discardUnreadable (options.getDefaultFile());
    settings.setStorageParameters (settingsOptions());

    auto* limits = getConstrainer();
    limits->setFixedAspectRatio (kAspectRatio);
    limits->setSizeLimits (static_cast<int> (TalvorineComponent::kDesignWidth * kMinimumScale),
                           static_cast<int> (TalvorineComponent::kDesignHeight * kMinimumScale),
                           static_cast<int> (TalvorineComponent::kDesignWidth * kMaximumScale),
                           static_cast<int> (TalvorineComponent::kDesignHeight * kMaximumScale));
    // The host may resize; the grip is the panel's own, not JUCE's fixed 18
    // pixels over the corner of the frame and the maker's name.
    setResizable (true, false);
    addAndMakeVisible (resizeGrip);
    resizeGrip.setAlwaysOnTop (true);
    tooltipWindow.setLookAndFeel (&tooltipLookAndFeel);

    auto* file = settingsFile();
    const double scale = usableScale (file != nullptr ? file->getDoubleValue (kScaleKey, 1.0) : 1.0);
    setSize (static_cast<int> (TalvorineComponent::kDesignWidth * scale),
             static_cast<int> (TalvorineComponent::kDesignHeight * scale));
}

WrappedTalvorineAudioProcessorEditor::~WrappedTalvorineAudioProcessorEditor() = default;

juce::File& WrappedTalvorineAudioProcessorEditor::settingsFolderOverride()
{
    static juce::File folder;
    return folder;
}

juce::PropertiesFile::Options WrappedTalvorineAudioProcessorEditor::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Talvorine";
    options.filenameSuffix = "vashelsettings";
    options.folderName = settingsFolderOverride().getFullPathName();
    options.osxLibrarySubFolder = "Application Support/Vashel/Talvorine";
    options.commonToAllUsers = true;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = kSaveDelayMs;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

double WrappedTalvorineAudioProcessorEditor::usableScale (double stored) noexcept
{
    if (! (stored > 0.0) || ! std::isfinite (stored))
        return 1.0;
    return std::clamp (stored, kMinimumScale, kMaximumScale);
}

juce::PropertiesFile* WrappedTalvorineAudioProcessorEditor::settingsFile()
{
    // Falls back to the user's own file when the shared one cannot be written.
    return settingsUsable ? settings.getCommonSettings (true) : nullptr;
}

void WrappedTalvorineAudioProcessorEditor::resized()
{
    const float scale =
        static_cast<float> (getWidth()) * (1.0f / static_cast<float> (TalvorineComponent::kDesignWidth));
    if (auto* file = settingsFile())
        file->setValue (kScaleKey, static_cast<double> (scale));

    mainPanel.setTransform (juce::AffineTransform::scale (scale));
    mainPanel.setBounds (0, 0, TalvorineComponent::kDesignWidth, TalvorineComponent::kDesignHeight);

    const auto grip = juce::Rectangle<float> (kGripX, kGripY, kGripSize, kGripSize) * scale;
    resizeGrip.setBounds (grip.toNearestInt());
    tooltipLookAndFeel.font =
        vashel::gui::artwork::labelFont (std::max (kSmallestTooltipFontHeight, kTooltipFontHeight * scale));
}
