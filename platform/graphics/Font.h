#pragma once

#include <optional>
#include <string>

namespace gfx {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

// A font of a size, as screens ask for it. The system font and the named families
// the app uses are mapped to installed faces (DejaVu Sans for Latin, Noto Sans CJK
// for Chinese); text in either falls back to the other for glyphs it lacks.
// Metrics follow the platform's sign conventions: descender is negative.
class Font {
  public:
    // The system font of 17 points, the default of labels and buttons.
    Font();

    static Font systemFont(double pointSize);
    static Font boldSystemFont(double pointSize);
    static Font italicSystemFont(double pointSize);
    static Font systemFont(double pointSize, FontWeight weight);
    // A face by its platform name ("HelveticaNeue-Light", "PingFangSC-Regular",
    // "Helvetica Bold", …); none for a family that has no stand-in here.
    static std::optional<Font> withName(const std::string& name, double pointSize);

    const std::string& fontName() const { return name_; }
    const std::string& familyName() const { return family_; }
    double pointSize() const { return size_; }
    FontWeight weight() const { return weight_; }
    bool isItalic() const { return italic_; }
    Font withSize(double pointSize) const;

    // Metrics of the primary face at this size, in points.
    double ascender() const;
    double descender() const;
    double leading() const;
    double lineHeight() const;
    double capHeight() const;

    // Comma-separated installed families, primary first (the text engine's form).
    const std::string& installedFamilies() const { return installed_; }

    bool operator==(const Font& o) const {
        return name_ == o.name_ && size_ == o.size_ && weight_ == o.weight_ && italic_ == o.italic_;
    }

  private:
    Font(std::string name, std::string family, std::string installed, double size,
         FontWeight weight, bool italic);

    std::string name_;
    std::string family_;
    std::string installed_;
    double size_ = 17;
    FontWeight weight_ = FontWeight::Regular;
    bool italic_ = false;
};

}  // namespace gfx
