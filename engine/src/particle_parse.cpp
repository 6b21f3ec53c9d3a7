// particle_parse.cpp — reads particle descriptions from Apple XML property lists.
//
// Notes
//   The file is one <dict> of <key> / value pairs; values are <real>, <integer>, <string>,
//   <true/> or <false/>. Keys we do not know are ignored (designer tools write many). A number
//   key holding text, a value that is not a finite number, an unknown emitter type, a missing or
//   negative maxParticles or a lifespan that is not positive make the whole file unusable.
//   maxParticles above kMaxParticles is capped there. A negative duration means "forever".
#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "eng/particle_config.h"

namespace eng {

namespace {

//------------------------------------------------------------------------------------------------
// Tables
//------------------------------------------------------------------------------------------------

struct FloatKey {
    // Compared exactly, case included, so each spelling must match what the files write.
    const char* key;
    float ParticleConfig::*field;
};

// A colour is spread over four keys in the file, so a row holds only the common prefix; the
// channel suffixes come from kChannels.
struct ColorKey {
    const char* prefix;
    ParticleColor ParticleConfig::*field;
};

// A new float setting needs only a row here, since the parser loops over the table. A misspelt key
// raises no error: the lookup finds nothing and the field keeps its default.
constexpr FloatKey kFloatKeys[] = {
    {"duration", &ParticleConfig::duration},
    {"particleLifespan", &ParticleConfig::lifespan},
    {"particleLifespanVariance", &ParticleConfig::lifespanVariance},
    {"startParticleSize", &ParticleConfig::startSize},
    {"startParticleSizeVariance", &ParticleConfig::startSizeVariance},
    {"finishParticleSize", &ParticleConfig::finishSize},
    {"finishParticleSizeVariance", &ParticleConfig::finishSizeVariance},
    {"rotationStart", &ParticleConfig::rotationStart},
    {"rotationStartVariance", &ParticleConfig::rotationStartVariance},
    {"rotationEnd", &ParticleConfig::rotationEnd},
    {"rotationEndVariance", &ParticleConfig::rotationEndVariance},
    {"angle", &ParticleConfig::angle},
    {"angleVariance", &ParticleConfig::angleVariance},
    {"speed", &ParticleConfig::speed},
    {"speedVariance", &ParticleConfig::speedVariance},
    {"gravityx", &ParticleConfig::gravityX},
    {"gravityy", &ParticleConfig::gravityY},
    {"radialAcceleration", &ParticleConfig::radialAccel},
    {"radialAccelVariance", &ParticleConfig::radialAccelVariance},
    {"tangentialAcceleration", &ParticleConfig::tangentialAccel},
    {"tangentialAccelVariance", &ParticleConfig::tangentialAccelVariance},
    {"sourcePositionVariancex", &ParticleConfig::sourceVarianceX},
    {"sourcePositionVariancey", &ParticleConfig::sourceVarianceY},
    {"maxRadius", &ParticleConfig::maxRadius},
    {"maxRadiusVariance", &ParticleConfig::maxRadiusVariance},
    {"minRadius", &ParticleConfig::minRadius},
    {"minRadiusVariance", &ParticleConfig::minRadiusVariance},
    {"rotatePerSecond", &ParticleConfig::rotatePerSecond},
    {"rotatePerSecondVariance", &ParticleConfig::rotatePerSecondVariance},
};

constexpr ColorKey kColorKeys[] = {
    {"startColor", &ParticleConfig::startColor},
    {"startColorVariance", &ParticleConfig::startColorVariance},
    {"finishColor", &ParticleConfig::finishColor},
    {"finishColorVariance", &ParticleConfig::finishColorVariance},
};

// Joined to each prefix above, giving 4 x 4 = 16 keys: "startColor" and "Red" make
// "startColorRed", "finishColorVariance" and "Alpha" make "finishColorVarianceAlpha".
constexpr struct {
    const char* suffix;
    float ParticleColor::*channel;
} kChannels[] = {
    {"Red", &ParticleColor::r},
    {"Green", &ParticleColor::g},
    {"Blue", &ParticleColor::b},
    {"Alpha", &ParticleColor::a},
};

// One value as found in the file.
struct Entry {
    std::string type;  // element name: real, integer, string, true, false, ...
    // Empty when the element holds no text, as with <true/>.
    std::string text;
};

//------------------------------------------------------------------------------------------------
// Helpers
//------------------------------------------------------------------------------------------------

bool fail(std::string* error, const std::string& why) {
    // Callers may pass null when they do not want the reason. The constant false lets the readers
    // below report and leave in one statement.
    if (error) *error = why;
    return false;
}

// The number a key holds; false (with the reason) when it holds something else.
bool readNumber(const std::string& key, const Entry& e, double* out, std::string* error) {
    // Booleans carry their value in the element name and have no text, so they are answered before
    // any text is parsed. A number key holding <true/> therefore reads as 1.
    if (e.type == "true" || e.type == "false") {
        *out = e.type == "true" ? 1.0 : 0.0;
        return true;
    }
    // The element type decides, not the text: <string>12</string> is refused although 12 would
    // parse.
    if (e.type != "real" && e.type != "integer")
        return fail(error, key + ": expected a number, found <" + e.type + ">");
    const char* begin = e.text.c_str();
    char* end = nullptr;
    // strtod stops at the first character it cannot use. Line breaks and blanks after the number
    // are skipped next, so "12 " passes while "12px" leaves end on the p and fails.
    const double v = std::strtod(begin, &end);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
    if (end == begin || (end && *end != '\0'))
        return fail(error, key + ": not a number (\"" + e.text + "\")");
    // strtod also accepts "inf" and "nan", and returns infinity for an overflow such as 1e999; all
    // of them end here.
    if (!std::isfinite(v)) return fail(error, key + ": not a finite number");
    *out = v;
    return true;
}

// Reads a float key when present; the default stays otherwise.
bool readFloat(const std::map<std::string, Entry>& entries, const std::string& key, float* out,
               std::string* error) {
    const auto it = entries.find(key);
    // An absent key counts as success and leaves *out alone, which is how the defaults survive.
    if (it == entries.end()) return true;
    double v;
    if (!readNumber(key, it->second, &v, error)) return false;
    // Checked while still a double, because converting a value beyond float's range (about 3.4e38)
    // is undefined. 1e39 is finite as a double and would pass readNumber.
    if (std::fabs(v) > 3.0e38) return fail(error, key + ": out of range");
    *out = static_cast<float>(v);
    return true;
}

// Reads an integer key (files write them as <real> too); `present` tells whether it was there.
bool readInt(const std::map<std::string, Entry>& entries, const std::string& key, double* out,
             bool* present, std::string* error) {
    const auto it = entries.find(key);
    *present = it != entries.end();
    // *out is not written in this case, so callers must test present before using it. Nothing is
    // rounded here either: a fraction reaches the caller, who decides what to do with it.
    if (!*present) return true;
    return readNumber(key, it->second, out, error);
}

}  // namespace

//------------------------------------------------------------------------------------------------
// Parsing
//------------------------------------------------------------------------------------------------

std::optional<ParticleConfig> parseParticleConfig(const std::string& xmlText, std::string* error) {
    // Owns every element and text pointer used below; the entries copy their strings out of it.
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xmlText.data(), xmlText.size()) != tinyxml2::XML_SUCCESS) {
        fail(error, std::string("not XML: ") + (doc.ErrorStr() ? doc.ErrorStr() : "parse error"));
        return std::nullopt;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    const tinyxml2::XMLElement* dict = nullptr;
    // A bare <dict> root is accepted as well as the usual <plist> wrapper, of which the first
    // <dict> child is taken.
    if (root && std::strcmp(root->Name(), "plist") == 0)
        dict = root->FirstChildElement("dict");
    else if (root && std::strcmp(root->Name(), "dict") == 0)
        dict = root;
    if (!dict) {
        fail(error, "not a property list (no <plist><dict>)");
        return std::nullopt;
    }

    // Everything is collected before anything is interpreted, so the order of keys in the file
    // does not matter and the checks run in the fixed order below.
    std::map<std::string, Entry> entries;
    // Each turn consumes two sibling elements, a key and its value. If a value is left out, the
    // next <key> is taken as the value and the following turn stops on the wrong element name. An
    // empty dict passes the loop and fails later on maxParticles.
    for (const tinyxml2::XMLElement* k = dict->FirstChildElement(); k;) {
        if (std::strcmp(k->Name(), "key") != 0) {
            fail(error, std::string("expected <key>, found <") + k->Name() + ">");
            return std::nullopt;
        }
        const tinyxml2::XMLElement* v = k->NextSiblingElement();
        // GetText returns null for an empty element, and a std::string must not be built from
        // null.
        const char* name = k->GetText() ? k->GetText() : "";
        if (!v) {
            fail(error, std::string("key ") + name + " has no value");
            return std::nullopt;
        }
        // Assignment makes the last of several equal keys win. Values of other kinds, such as
        // <array>, are stored too and do no harm unless a known key asks for them.
        entries[name] = Entry{v->Name(), v->GetText() ? v->GetText() : ""};
        k = v->NextSiblingElement();
    }

    // Starts with the defaults of ParticleConfig; from here on only keys that are present
    // overwrite them.
    ParticleConfig c;
    std::string why;
    // Shared by the integer keys below. It keeps the previous key's value when a key is absent,
    // hence the present test before each use.
    double number = 0;
    bool present = false;

    if (!readInt(entries, "maxParticles", &number, &present, &why)) {
        fail(error, why);
        return std::nullopt;
    }
    if (!present) {
        fail(error, "maxParticles missing");
        return std::nullopt;
    }
    if (number < 0) {
        fail(error, "maxParticles is negative");
        return std::nullopt;
    }
    // The cap is applied to the double first, since casting something like 1e12 to int is
    // undefined. Fractions are cut off: 99.9 gives 99.
    c.maxParticles = number > kMaxParticles ? kMaxParticles : static_cast<int>(number);

    if (!readInt(entries, "emitterType", &number, &present, &why)) {
        fail(error, why);
        return std::nullopt;
    }
    if (present) {
        // Compared before the cast, so 0.5 is refused instead of becoming 0.
        if (number != 0 && number != 1) {
            fail(error, "emitterType must be 0 (gravity) or 1 (radius)");
            return std::nullopt;
        }
        c.emitterType = static_cast<int>(number);
    }

    for (const auto& [key, field] :
         {std::pair{"blendFuncSource", &ParticleConfig::blendSource},
          std::pair{"blendFuncDestination", &ParticleConfig::blendDestination}}) {
        if (!readInt(entries, key, &number, &present, &why)) {
            fail(error, why);
            return std::nullopt;
        }
        if (present) {
            // Both limits are allowed. The range check also keeps the cast to int below defined.
            if (number < 0 || number > 65535) {
                fail(error, std::string(key) + ": not a blend factor");
                return std::nullopt;
            }
            c.*field = static_cast<int>(number);
        }
    }

    for (const FloatKey& f : kFloatKeys) {
        // The member pointer from the row picks the field inside c, so readFloat writes straight
        // into the result. After a failure c may be half filled, but it is never returned.
        if (!readFloat(entries, f.key, &(c.*f.field), &why)) {
            fail(error, why);
            return std::nullopt;
        }
    }
    for (const ColorKey& ck : kColorKeys) {
        for (const auto& ch : kChannels) {
            if (!readFloat(entries, std::string(ck.prefix) + ch.suffix, &((c.*ck.field).*ch.channel),
                           &why)) {
                fail(error, why);
                return std::nullopt;
            }
        }
    }

    // Tested on the stored float, after the table has run, so the default is judged when the key
    // is absent. A tiny value such as 1e-60 turns into 0 as a float and is refused too. Emission
    // spaces births by lifespan / maxParticles and needs this above zero.
    if (!(c.lifespan > 0.0f)) {
        fail(error, "particleLifespan must be positive");
        return std::nullopt;
    }
    // Any negative becomes the one value -1: both -0.5 and -20 end up there. Zero stays zero and
    // means a limit that the first step of the simulation already passes.
    if (c.duration < 0.0f) c.duration = -1.0f;

    // Handled apart from the tables because it must be text. An empty <string/> is valid and gives
    // an empty name, for which the particle system loads no texture.
    if (const auto it = entries.find("textureFileName"); it != entries.end()) {
        if (it->second.type != "string") {
            fail(error, "textureFileName: expected <string>, found <" + it->second.type + ">");
            return std::nullopt;
        }
        c.textureFileName = it->second.text;
    }
    // Success is told by the optional holding a value; *error is left as the caller passed it.
    return c;
}

}  // namespace eng
