/*
 * Turns the SVG data built into the plug-in into drawables, and makes the label font. Each drawing
 * function hands its own data and size to one shared parser, which builds a new drawable on every
 * call, so the caller owns it outright. The typeface, by contrast, is loaded on first use and kept
 * for later calls, while height and kerning are applied per call.
 */
#include "gui/Artwork.h"

#include "TalvorineAssets.h"

namespace vashel::gui::artwork
{
namespace
{
std::unique_ptr<juce::Drawable> parse (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
}

constexpr float kLabelKerning = 0.04f;
} // namespace

std::unique_ptr<juce::Drawable> mainPanel()
{
    return parse (TalvorineAssets::MainPanel_svg, TalvorineAssets::MainPanel_svgSize);
}
std::unique_ptr<juce::Drawable> hiddenPanel()
{
    return parse (TalvorineAssets::HiddenPanel_svg, TalvorineAssets::HiddenPanel_svgSize);
}
std::unique_ptr<juce::Drawable> knob90()
{
    return parse (TalvorineAssets::Knob90_svg, TalvorineAssets::Knob90_svgSize);
}
std::unique_ptr<juce::Drawable> knob144()
{
    return parse (TalvorineAssets::Knob144_svg, TalvorineAssets::Knob144_svgSize);
}
std::unique_ptr<juce::Drawable> knob36()
{
    return parse (TalvorineAssets::Knob36_svg, TalvorineAssets::Knob36_svgSize);
}
std::unique_ptr<juce::Drawable> logoNormal()
{
    return parse (TalvorineAssets::LogoNormal_svg, TalvorineAssets::LogoNormal_svgSize);
}
std::unique_ptr<juce::Drawable> logoHover()
{
    return parse (TalvorineAssets::LogoHover_svg, TalvorineAssets::LogoHover_svgSize);
}
std::unique_ptr<juce::Drawable> makerLogo()
{
    return parse (TalvorineAssets::MakerLogo_svg, TalvorineAssets::MakerLogo_svgSize);
}

juce::Font labelFont (float height)
{
    // Made once: every editor shares the typeface.
    static const juce::Typeface::Ptr nunitoBold = []() -> juce::Typeface::Ptr
    {
        int size = 0;
        // The lookup writes the data's length into size, so it has to run before size is read. A
        // null result is kept as well: later calls do not try again.
        if (const auto* data = TalvorineAssets::getNamedResource ("Nunito_700Bold_ttf", size))
            return juce::Typeface::createSystemTypefaceFor (data, static_cast<size_t> (size));
        return nullptr;
    }();

    // Kerning is a fraction of the height: at height 20 each letter gets 0.04 * 20 = 0.8 units of
    // extra space.
    auto options = juce::FontOptions (height).withKerningFactor (kLabelKerning);
    if (nunitoBold != nullptr)
        options = options.withTypeface (nunitoBold);
    return juce::Font (options);
}
} // namespace vashel::gui::artwork
