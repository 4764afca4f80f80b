#include "gui/WrappedTalvorineAudioProcessorEditor.h"

#include "gui/Artwork.h"
#include "processor/TalvorineAudioProcessor.h"
#include "processor/Utf8Check.h"

#include <algorithm>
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

// Where the editor opens: the override, else the user area of the display
// under the mouse, where the host was just asked to open it; empty without
// a display.
juce::Rectangle<int> openingScreenArea()
{
    if (const auto area = WrappedTalvorineAudioProcessorEditor::screenAreaOverride(); ! area.isEmpty())
        return area;
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    if (displays.getPrimaryDisplay() == nullptr)
        return {};
    const auto* display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());
    return display != nullptr ? display->userArea : displays.getPrimaryDisplay()->userArea;
}
} // namespace

WrappedTalvorineAudioProcessorEditor::WrappedTalvorineAudioProcessorEditor (TalvorineAudioProcessor& owner) :
    juce::AudioProcessorEditor (owner), mainPanel (owner), tooltipWindow (this, kTooltipDelayMs),
    resizeGrip (*this, gripLimits, mainPanel)
{
    addAndMakeVisible (mainPanel);
    auto options = settingsOptions();
    const auto sharedFile = options.getDefaultFile();
    options.commonToAllUsers = false;
    settingsUsable = discardUnreadable (sharedFile) && discardUnreadable (options.getDefaultFile());
    settings.setStorageParameters (settingsOptions());

    for (auto* limits : std::initializer_list<juce::ComponentBoundsConstrainer*>{ &gripLimits, &hostSizeHints })
    {
        limits->setFixedAspectRatio (kAspectRatio);
        limits->setSizeLimits (static_cast<int> (TalvorineComponent::kDesignWidth * kMinimumScale),
                               static_cast<int> (TalvorineComponent::kDesignHeight * kMinimumScale),
                               static_cast<int> (TalvorineComponent::kDesignWidth * kMaximumScale),
                               static_cast<int> (TalvorineComponent::kDesignHeight * kMaximumScale));
    }
    setConstrainer (&hostSizeHints);
    // The host may resize; the grip is the panel's own, not JUCE's fixed 18
    // pixels over the corner of the frame and the maker's name.
    setResizable (true, false);
    addAndMakeVisible (resizeGrip);
    resizeGrip.setAlwaysOnTop (true);
    tooltipWindow.setLookAndFeel (&tooltipLookAndFeel);
    // The editor paints all of itself: the panel and the margin around it.
    setOpaque (true);

    auto* file = settingsFile();
    const double stored = usableScale (file != nullptr ? file->getDoubleValue (kScaleKey, 1.0) : 1.0);
    const auto size = sizeFor (scaleWithin (stored, openingScreenArea()));
    setSize (size.getWidth(), size.getHeight());
}

WrappedTalvorineAudioProcessorEditor::~WrappedTalvorineAudioProcessorEditor() = default;

juce::File& WrappedTalvorineAudioProcessorEditor::settingsFolderOverride()
{
    static juce::File folder;
    return folder;
}

juce::Rectangle<int>& WrappedTalvorineAudioProcessorEditor::screenAreaOverride()
{
    static juce::Rectangle<int> area;
    return area;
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

double WrappedTalvorineAudioProcessorEditor::scaleWithin (double scale, juce::Rectangle<int> screen) noexcept
{
    if (screen.isEmpty())
        return scale;
    const double fits =
        std::min ((screen.getWidth() - kHostFrameWidth) / static_cast<double> (TalvorineComponent::kDesignWidth),
                  (screen.getHeight() - kHostFrameHeight) / static_cast<double> (TalvorineComponent::kDesignHeight));
    return std::max (kMinimumScale, std::min (scale, fits));
}

juce::Rectangle<int> WrappedTalvorineAudioProcessorEditor::sizeFor (double scale) noexcept
{
    // A scale that was a size over the design may come back a hair above it.
    constexpr double slack = 1.0e-3;
    const auto pixels = [scale] (int design) { return static_cast<int> (std::ceil (design * scale - slack)); };
    return { pixels (TalvorineComponent::kDesignWidth), pixels (TalvorineComponent::kDesignHeight) };
}

juce::AffineTransform WrappedTalvorineAudioProcessorEditor::panelTransformFor (int editorWidth,
                                                                               int editorHeight) noexcept
{
    constexpr auto designWidth = static_cast<float> (TalvorineComponent::kDesignWidth);
    constexpr auto designHeight = static_cast<float> (TalvorineComponent::kDesignHeight);
    const auto width = static_cast<float> (editorWidth);
    const auto height = static_cast<float> (editorHeight);
    auto scale = std::min ({ width / designWidth, height / designHeight, static_cast<float> (kMaximumScale) });
    // The panel's far edges, as the transform computes them, stay inside.
    while (scale * designWidth > width || scale * designHeight > height)
        scale = std::nextafter (scale, 0.0f);
    return juce::AffineTransform::scale (scale).translated (std::round ((width - scale * designWidth) / 2.0f),
                                                            std::round ((height - scale * designHeight) / 2.0f));
}

juce::PropertiesFile* WrappedTalvorineAudioProcessorEditor::settingsFile()
{
    // Falls back to the user's own file when the shared one cannot be written.
    return settingsUsable ? settings.getCommonSettings (true) : nullptr;
}

void WrappedTalvorineAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (vashel::gui::palette::boxGreen);
}

void WrappedTalvorineAudioProcessorEditor::resized()
{
    // An empty editor, which some hosts pass through, shows nothing: its scale
    // is not remembered.
    if (getLocalBounds().isEmpty())
        return;

    const auto placement = panelTransformFor (getWidth(), getHeight());
    const float scale = placement.mat00;
    if (auto* file = settingsFile())
        file->setValue (kScaleKey, static_cast<double> (scale));

    mainPanel.setTransform (placement);
    mainPanel.setBounds (0, 0, TalvorineComponent::kDesignWidth, TalvorineComponent::kDesignHeight);

    const auto grip = juce::Rectangle<float> (kGripX, kGripY, kGripSize, kGripSize).transformedBy (placement);
    resizeGrip.setBounds (grip.toNearestInt());
    tooltipLookAndFeel.font =
        vashel::gui::artwork::labelFont (std::max (kSmallestTooltipFontHeight, kTooltipFontHeight * scale));
}
