// label.h — one line of text drawn from a TTF file at a point size, in a colour.
//
// The backend renders the text into a texture, cached until the text, font, size or colour
// changes. The content size is the rendered text's pixel size.
#pragma once

#include <string>

#include "eng/node.h"

namespace eng {

class Texture;

class Label : public Node {
public:
    // fontFile is a resource name such as "fonts/Marker Felt.ttf".
    static Label* create(const std::string& text, const std::string& fontFile, float pointSize);

    const char* kind() const override { return "Label"; }
    std::string dumpName() const override { return text_; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    void setColor(Color3B c);
    Color3B getColor() const { return color_; }
    const std::string& getFontFile() const { return font_; }
    float getPointSize() const { return pointSize_; }

    void draw(DrawList& list, const Affine& worldTransform, float parentOpacity) override;

protected:
    Label() = default;
    ~Label() override;

private:
    void refreshTexture();

    std::string text_;
    std::string font_;
    float pointSize_ = 12.0f;
    Color3B color_;
    Texture* texture_ = nullptr;
    bool dirty_ = true;
};

}  // namespace eng
