#pragma once

#include "gui/LookAndFeels.h"

#include <array>
#include <memory>

namespace vashel::gui
{
// Overlay with the product's name, the maker's addresses, the version and
// the build, over a darkened view of the panel. Any click outside the texts
// closes it, and so does Escape.
class InfoPanel final : public juce::Component
{
public:
    InfoPanel();
    ~InfoPanel() override;

    // Fills in the texts, the font and the logo; called once by the owner.
    void setUp (const juce::String& web, const juce::String& mail, const juce::String& name,
                const juce::String& version, const juce::String& build, const juce::Font& font,
                std::unique_ptr<juce::Drawable> logo);

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;

    static constexpr int kNumLines = 5;

    // The texts, in the order they are added as children.
    enum Line
    {
        webLine,
        mailLine,
        nameLine,
        buildLine,
        versionLine
    };

private:
    InvisibleButtonLookAndFeel invisibleButtonLookAndFeel;
    juce::TextButton closeButton;
    std::array<juce::Label, kNumLines> labels;
    std::unique_ptr<juce::Drawable> logoImage;
    std::unique_ptr<juce::Font> labelFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};
} // namespace vashel::gui
