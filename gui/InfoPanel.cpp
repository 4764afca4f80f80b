/*
 * Shows five lines of text and a faint logo over a darkened background until a click or Escape
 * hides it. The owner calls setUp first and sizes the panel afterwards, because resized places
 * each line by the measured width of its text. An invisible button fills the panel beneath the
 * labels and takes the clicks that miss them.
 */
#include "gui/InfoPanel.h"

#include <cmath>

namespace vashel::gui
{
namespace
{
constexpr float kDarkening = 0.9f; // black at alpha 0xE6
constexpr float kLogoOpacity = 0.333f;
} // namespace

InfoPanel::InfoPanel()
{
    // The button keeps only a pointer. The look-and-feel is declared before the button and so is
    // destroyed after it.
    closeButton.setLookAndFeel (&invisibleButtonLookAndFeel);
    closeButton.onClick = [this] { setVisible (false); };
    // A click on the button must not take the keyboard from the panel, which listens for Escape.
    closeButton.setWantsKeyboardFocus (false);
    addAndMakeVisible (closeButton);
    setWantsKeyboardFocus (true);
}

InfoPanel::~InfoPanel() = default;

void InfoPanel::setUp (const juce::String& web, const juce::String& mail, const juce::String& name,
                       const juce::String& version, const juce::String& build, const juce::Font& font,
                       std::unique_ptr<juce::Drawable> logo)
{
    labels[webLine].setText (web, juce::dontSendNotification);
    labels[mailLine].setText (mail, juce::dontSendNotification);
    labels[nameLine].setText (name, juce::dontSendNotification);
    labels[versionLine].setText (version, juce::dontSendNotification);
    labels[buildLine].setText (build, juce::dontSendNotification);
    // Kept for resized, which has to measure with the font the labels draw with.
    labelFont = std::make_unique<juce::Font> (font);

    for (auto& label : labels)
    {
        label.setColour (juce::Label::textColourId, palette::infoText);
        if (label.getFont() != *labelFont)
            label.setFont (*labelFont);
        addAndMakeVisible (label);
    }

    logoImage = std::move (logo);
}

void InfoPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (kDarkening));

    if (logoImage != nullptr)
    {
        // Half the artwork's size, centred: a 200 x 100 logo in an 800 x 500 panel is drawn 100 x
        // 50 at (350, 225).
        const auto logoWidth = static_cast<float> (logoImage->getWidth()) / 2.0f;
        const auto logoHeight = static_cast<float> (logoImage->getHeight()) / 2.0f;
        const juce::Rectangle<float> area ((static_cast<float> (getWidth()) - logoWidth) / 2.0f,
                                           (static_cast<float> (getHeight()) - logoHeight) / 2.0f, logoWidth,
                                           logoHeight);
        logoImage->drawWithin (g, area, juce::RectanglePlacement::stretchToFit, kLogoOpacity);
    }
}

bool InfoPanel::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    setVisible (false);
    return true;
}

void InfoPanel::visibilityChanged()
{
    // Takes the keys while open, so that Escape reaches it.
    if (isShowing())
        grabKeyboardFocus();
}

void InfoPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const auto font = labelFont != nullptr ? *labelFont : juce::Font (juce::FontOptions (19.0f));
    const int h = static_cast<int> (font.getHeight());
    // With h = 19, m is 36: the name and web lines sit at y = 17, and the mail line follows
    // directly at 17 + 19 = 36.
    const int m = 2 * h - 2;
    const auto textWidth = [&] (Line line)
    { return static_cast<int> (std::ceil (juce::GlyphArrangement::getStringWidth (font, labels[line].getText()))); };
    // In a panel 600 wide with h = 19, a text 100 wide starts at 600 - 38 - 100 - 6 = 456.
    const auto rightAligned = [&] (Line line) { return width - 2 * h - textWidth (line) - 6; };
    // Twice the text's width leaves room for the label's border, so the text is not cut off.
    const auto place = [&] (Line line, int x, int y) { labels[line].setBounds (x, y, 2 * textWidth (line), h); };

    closeButton.setBounds (0, 0, width, height);
    place (nameLine, m, h - 2);
    place (webLine, rightAligned (webLine), h - 2);
    place (mailLine, rightAligned (mailLine), m);
    place (buildLine, rightAligned (buildLine), height - m);
    place (versionLine, rightAligned (versionLine), height - h - m);
}
} // namespace vashel::gui
