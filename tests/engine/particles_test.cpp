// Particle systems: reading descriptions (good and broken), motion in both emitter modes,
// colour and size over life, world-space particles, determinism, finishing, and drawing as one
// command.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "eng/draw_list.h"
#include "eng/math.h"
#include "eng/node.h"
#include "eng/particle_config.h"
#include "eng/particles.h"
#include "eng/sprite.h"
#include "harness.h"

namespace fs = std::filesystem;

namespace {

// Tests particle systems in three stages: property-list text turned into a ParticleConfig, systems
// built from a config and stepped, and systems created from files in a temporary directory. In the
// middle stage a test usually holds a system off stage, advances it with update(kFrame) and reads
// the result back from the vertices it draws, so positions, sizes and colours are checked as they
// would appear. Time is counted in steps of a sixtieth of a second, so 30 steps are half a second.
// Systems need a living Harness around them, and those kept off stage must be retained.
constexpr float kFrame = 1.0f / 60.0f;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// A property list with the given keys, values as written (e.g. "<real>1.5</real>").
std::string plist(const Pairs& pairs) {
    // Keys and values are pasted in without checks or escaping, which lets a case supply a wrong
    // type or a malformed number.
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\"><dict>\n";
    for (const auto& [k, v] : pairs) s += "<key>" + k + "</key>" + v + "\n";
    return s + "</dict></plist>\n";
}

// std::to_string writes six digits after the point, so 2.5 goes in as 2.500000 and anything finer
// than a millionth is lost.
std::string real(float v) { return "<real>" + std::to_string(v) + "</real>"; }

//------------------------------------------------------------------------------------------------
// Parsing
//------------------------------------------------------------------------------------------------

struct ParseCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::string text;
    const char* error;  // expected part of the error text; null when it must parse
    // Called only when `error` is null. Cases that must fail leave it null, while a case that must
    // parse has to supply it, because calling an empty std::function throws.
    std::function<void(const eng::ParticleConfig&)> check;
};

// The table is built on the first call and kept, and ValuesIn() takes its own copy of the cases.
const std::vector<ParseCase>& parseCases() {
    static const std::vector<ParseCase> cases = {
        {"OnlyMaxParticlesTakesDefaults", plist({{"maxParticles", "<integer>50</integer>"}}), nullptr,
         [](const eng::ParticleConfig& c) {
             // The one required key; the rest fall back. A duration of -1 runs forever, a finish
             // size of -1 keeps the start size, and 770 with 771 is ordinary alpha blending.
             EXPECT_EQ(c.maxParticles, 50);
             EXPECT_EQ(c.emitterType, 0);
             EXPECT_EQ(c.duration, -1.0f);
             EXPECT_EQ(c.lifespan, 1.0f);
             EXPECT_EQ(c.finishSize, -1.0f);
             EXPECT_EQ(c.blendSource, 770);
             EXPECT_EQ(c.blendDestination, 771);
             EXPECT_EQ(c.startColor.a, 1.0f);
             EXPECT_EQ(c.startColorVariance.r, 0.0f);
             EXPECT_EQ(c.finishColorVariance.a, 0.0f);
             EXPECT_TRUE(c.textureFileName.empty());
         }},
        {"IntegersWrittenAsReals", plist({{"maxParticles", "<real>120</real>"}, {"emitterType", "<real>1</real>"},
                                          {"blendFuncDestination", "<real>1</real>"}}),
         nullptr,
         [](const eng::ParticleConfig& c) {
             // Whole numbers are accepted in real form too, here for a count, a mode and a blend
             // factor.
             EXPECT_EQ(c.maxParticles, 120);
             EXPECT_EQ(c.emitterType, 1);
             EXPECT_EQ(c.blendDestination, 1);
         }},
        {"BooleansReadAsNumbers", plist({{"maxParticles", "<integer>5</integer>"}, {"emitterType", "<true/>"},
                                         {"speed", "<false/>"}}),
         nullptr,
         [](const eng::ParticleConfig& c) {
             // True counts as 1, which selects the radius mode, and false as 0.
             EXPECT_EQ(c.emitterType, 1);
             EXPECT_EQ(c.speed, 0.0f);
         }},
        {"UnknownKeysIgnored", plist({{"maxParticles", "<integer>5</integer>"}, {"configName", "<string>x</string>"},
                                      {"textureImageData", "<string>H4sI</string>"}, {"yCoordFlipped", "<integer>1</integer>"}}),
         nullptr, [](const eng::ParticleConfig& c) { EXPECT_EQ(c.maxParticles, 5); }},
        {"HugeMaxParticlesIsCapped", plist({{"maxParticles", "<real>1e12</real>"}}), nullptr,
         [](const eng::ParticleConfig& c) { EXPECT_EQ(c.maxParticles, eng::kMaxParticles); }},
        {"NegativeDurationMeansForever", plist({{"maxParticles", "<integer>5</integer>"}, {"duration", real(-5)}}),
         nullptr, [](const eng::ParticleConfig& c) { EXPECT_EQ(c.duration, -1.0f); }},
        {"SpacesAroundNumbers", plist({{"maxParticles", "<integer> 7 </integer>"}}), nullptr,
         [](const eng::ParticleConfig& c) { EXPECT_EQ(c.maxParticles, 7); }},
        {"NotXml", "this is not a property list", "not XML", nullptr},
        {"EmptyText", "", "not XML", nullptr},
        {"UnclosedXml", "<plist><dict><key>maxParticles</key><integer>4</integer>", "not XML", nullptr},
        {"XmlButNoDict", "<plist version=\"1.0\"><array/></plist>", "no <plist><dict>", nullptr},
        {"MissingMaxParticles", plist({{"duration", real(1)}}), "maxParticles missing", nullptr},
        {"NegativeMaxParticles", plist({{"maxParticles", "<integer>-3</integer>"}}), "negative", nullptr},
        {"StringWhereANumberMustBe", plist({{"maxParticles", "<integer>5</integer>"}, {"speed", "<string>fast</string>"}}),
         "speed", nullptr},
        {"TextInsideANumber", plist({{"maxParticles", "<integer>5</integer>"}, {"angle", "<real>90deg</real>"}}),
         "angle", nullptr},
        {"NotANumber", plist({{"maxParticles", "<integer>5</integer>"}, {"gravityx", "<real>nan</real>"}}),
         "gravityx", nullptr},
        {"InfiniteNumber", plist({{"maxParticles", "<integer>5</integer>"}, {"speed", "<real>inf</real>"}}),
         "speed", nullptr},
        {"NegativeLifespan", plist({{"maxParticles", "<integer>5</integer>"}, {"particleLifespan", real(-1)}}),
         "particleLifespan", nullptr},
        {"ZeroLifespan", plist({{"maxParticles", "<integer>5</integer>"}, {"particleLifespan", real(0)}}),
         "particleLifespan", nullptr},
        {"UnknownEmitterType", plist({{"maxParticles", "<integer>5</integer>"}, {"emitterType", "<integer>3</integer>"}}),
         "emitterType", nullptr},
        {"TextureNameNotAString", plist({{"maxParticles", "<integer>5</integer>"}, {"textureFileName", real(1)}}),
         "textureFileName", nullptr},
        {"KeyWithoutValue", "<plist><dict><key>maxParticles</key></dict></plist>", "no value", nullptr},
        {"MaxParticlesAsString", plist({{"maxParticles", "<string>50</string>"}}), "maxParticles", nullptr},
    };
    return cases;
}

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

// Runs once per row of parseCases(). A row either has to parse and pass its own check, or has to
// fail with an error containing the given words.
TEST_P(ParseTest, Description) {
    const ParseCase& c = GetParam();
    std::string error;
    const auto config = eng::parseParticleConfig(c.text, &error);
    if (!c.error) {
        // ASSERT rather than EXPECT, because the next line dereferences the config.
        ASSERT_TRUE(config.has_value()) << error;
        c.check(*config);
    } else {
        EXPECT_FALSE(config.has_value());
        // A part of the message is enough, so its wording may change as long as it still names the
        // key or the reason.
        EXPECT_NE(error.find(c.error), std::string::npos) << "error was: " << error;
    }
}

// The name function puts the row's name in place of an index, so a failure shows up as
// Texts/ParseTest.Description/NotXml.
INSTANTIATE_TEST_SUITE_P(Texts, ParseTest, ::testing::ValuesIn(parseCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Puts the whole table into a single property list and reads it back through one lambda per key.
// Related keys carry different values, so crossed keys would show: gravityx is -3 and gravityy is
// -98.
TEST(ParticleParse, ReadsEveryKey) {
    struct Field {
        const char* key;
        float value;
        std::function<float(const eng::ParticleConfig&)> read;
    };
    using C = eng::ParticleConfig;
    const std::vector<Field> fields = {
        {"duration", 2.5f, [](const C& c) { return c.duration; }},
        {"particleLifespan", 1.5f, [](const C& c) { return c.lifespan; }},
        {"particleLifespanVariance", 0.25f, [](const C& c) { return c.lifespanVariance; }},
        {"startColorRed", 0.1f, [](const C& c) { return c.startColor.r; }},
        {"startColorGreen", 0.2f, [](const C& c) { return c.startColor.g; }},
        {"startColorBlue", 0.3f, [](const C& c) { return c.startColor.b; }},
        {"startColorAlpha", 0.4f, [](const C& c) { return c.startColor.a; }},
        {"startColorVarianceRed", 0.05f, [](const C& c) { return c.startColorVariance.r; }},
        {"startColorVarianceAlpha", 0.06f, [](const C& c) { return c.startColorVariance.a; }},
        {"finishColorGreen", 0.7f, [](const C& c) { return c.finishColor.g; }},
        {"finishColorAlpha", 0.0f, [](const C& c) { return c.finishColor.a; }},
        {"finishColorVarianceBlue", 0.08f, [](const C& c) { return c.finishColorVariance.b; }},
        {"startParticleSize", 32, [](const C& c) { return c.startSize; }},
        {"startParticleSizeVariance", 4, [](const C& c) { return c.startSizeVariance; }},
        {"finishParticleSize", 8, [](const C& c) { return c.finishSize; }},
        {"finishParticleSizeVariance", 2, [](const C& c) { return c.finishSizeVariance; }},
        {"rotationStart", 10, [](const C& c) { return c.rotationStart; }},
        {"rotationStartVariance", 11, [](const C& c) { return c.rotationStartVariance; }},
        {"rotationEnd", 12, [](const C& c) { return c.rotationEnd; }},
        {"rotationEndVariance", 13, [](const C& c) { return c.rotationEndVariance; }},
        {"angle", 90, [](const C& c) { return c.angle; }},
        {"angleVariance", 15, [](const C& c) { return c.angleVariance; }},
        {"speed", 100, [](const C& c) { return c.speed; }},
        {"speedVariance", 20, [](const C& c) { return c.speedVariance; }},
        {"gravityx", -3, [](const C& c) { return c.gravityX; }},
        {"gravityy", -98, [](const C& c) { return c.gravityY; }},
        {"radialAcceleration", 5, [](const C& c) { return c.radialAccel; }},
        {"radialAccelVariance", 6, [](const C& c) { return c.radialAccelVariance; }},
        {"tangentialAcceleration", 7, [](const C& c) { return c.tangentialAccel; }},
        {"tangentialAccelVariance", 8, [](const C& c) { return c.tangentialAccelVariance; }},
        {"sourcePositionVariancex", 40, [](const C& c) { return c.sourceVarianceX; }},
        {"sourcePositionVariancey", 41, [](const C& c) { return c.sourceVarianceY; }},
        {"maxRadius", 200, [](const C& c) { return c.maxRadius; }},
        {"maxRadiusVariance", 21, [](const C& c) { return c.maxRadiusVariance; }},
        {"minRadius", 30, [](const C& c) { return c.minRadius; }},
        {"minRadiusVariance", 3, [](const C& c) { return c.minRadiusVariance; }},
        {"rotatePerSecond", 180, [](const C& c) { return c.rotatePerSecond; }},
        {"rotatePerSecondVariance", 18, [](const C& c) { return c.rotatePerSecondVariance; }},
    };
    // Integer and string keys stand apart from the table, whose values and readers are floats.
    Pairs pairs = {{"maxParticles", "<integer>300</integer>"},
                   {"emitterType", "<integer>1</integer>"},
                   {"blendFuncSource", "<integer>1</integer>"},
                   {"blendFuncDestination", "<integer>771</integer>"},
                   {"textureFileName", "<string>fire.png</string>"}};
    for (const Field& f : fields) pairs.emplace_back(f.key, real(f.value));
    std::string error;
    const auto c = eng::parseParticleConfig(plist(pairs), &error);
    ASSERT_TRUE(c.has_value()) << error;
    // Allows for the last-digit error of writing a float as decimal text and reading it back.
    for (const Field& f : fields) EXPECT_FLOAT_EQ(f.read(*c), f.value) << f.key;
    EXPECT_EQ(c->maxParticles, 300);
    EXPECT_EQ(c->emitterType, 1);
    EXPECT_EQ(c->blendSource, 1);
    EXPECT_EQ(c->blendDestination, 771);
    EXPECT_EQ(c->textureFileName, "fire.png");
}

//------------------------------------------------------------------------------------------------
// Simulation and drawing
//------------------------------------------------------------------------------------------------

// A quiet description: no spread anywhere, so every particle follows the same path.
eng::ParticleConfig plainConfig(int maxParticles, float lifespan) {
    // Systems emit maxParticles / lifespan particles per second, so the two arguments also set the
    // rate: (120, 2) gives 60 per second, one per step.
    eng::ParticleConfig c;
    c.maxParticles = maxParticles;
    c.lifespan = lifespan;
    c.startSize = 10;
    return c;
}

// One drawn particle, worked out from its four corners. The colour is that of the first corner.
struct Quad {
    eng::Vec2 centre;
    float width;
    eng::Color4B color;
};

// The system's quads, in design coordinates.
std::vector<Quad> drawQuads(eng::ParticleSystem* s, eng::DrawList* list = nullptr) {
    // Used when the caller passes no list. Passing one lets the test look at the commands as well
    // as the quads.
    eng::DrawList local;
    eng::DrawList& l = list ? *list : local;
    // With the identity transform the vertices come out in design points, which the tests compare
    // directly with node positions.
    l.reset(768, 1024, eng::Affine::identity());
    s->draw(l, s->getNodeToWorldTransform(), 1.0f);
    std::vector<Quad> quads;
    const auto& v = l.vertices();
    // Four vertices make a quad, and i and i + 2 are opposite corners, so their midpoint is the
    // centre however the quad is turned. Corners (95, 195) and (105, 205) give (100, 200).
    for (size_t i = 0; i + 3 < v.size(); i += 4) {
        const eng::Vec2 c((v[i].x + v[i + 2].x) / 2, (v[i].y + v[i + 2].y) / 2);
        // The length of one edge rather than a difference in x, so spin does not change the
        // result.
        const float w = std::hypot(v[i + 1].x - v[i].x, v[i + 1].y - v[i].y);
        quads.push_back({c, w, {v[i].r, v[i].g, v[i].b, v[i].a}});
    }
    return quads;
}

// Holds systems that no scene owns or updates, so a test decides exactly how many steps each has
// had.
class ParticleTest : public ::testing::Test {
protected:
    // Makes a system held by the test (not on stage: the test steps it by hand).
    eng::ParticleSystem* make(const eng::ParticleConfig& c, eng::Vec2 at = {100, 200}) {
        eng::ParticleSystem* s = eng::ParticleSystem::createWithConfig(c, "test");
        // No parent holds the system, so the test keeps it alive with this reference until
        // TearDown() gives it back.
        s->retain();
        s->setPosition(at);
        held_.push_back(s);
        return s;
    }
    void run(eng::ParticleSystem* s, int frames) {
        for (int i = 0; i < frames; ++i) s->update(kFrame);
    }
    // Steps until the first particle is born (it has had one step then).
    void runUntilBorn(eng::ParticleSystem* s) {
        // Stops after 600 steps, ten seconds, so a system that never emits fails the test instead
        // of hanging it.
        for (int i = 0; i < 600 && s->getParticleCount() == 0; ++i) s->update(kFrame);
        // A failed ASSERT leaves just this helper, not the calling test. The callers' own ASSERT
        // on the number of quads ends the test in that case.
        ASSERT_EQ(s->getParticleCount(), 1);
    }
    // Runs before the members are destroyed, so the systems are released while the harness is
    // still there.
    void TearDown() override {
        for (auto* s : held_) s->release();
    }

    // The tests of this fixture do not use it by name; it is here for the engine it sets up.
    eng::testing::Harness h_;
    std::vector<eng::ParticleSystem*> held_;
};

TEST_F(ParticleTest, EmitsAtMaxOverLifespanPerSecond) {
    eng::ParticleSystem* s = make(plainConfig(120, 2.0f));  // 60 per second
    run(s, 30);
    // Half a second at 60 per second gives 30. The margin of one allows for a birth falling on
    // either side of the last step.
    EXPECT_NEAR(s->getParticleCount(), 30, 1);
    run(s, 90);
    // At two seconds 120 have been born, and the first ones are just reaching the end of their
    // life.
    EXPECT_NEAR(s->getParticleCount(), 119, 2);
    // Ten more seconds of births replacing deaths: the count must stay near the limit without
    // passing it or sinking.
    run(s, 600);
    EXPECT_LE(s->getParticleCount(), 120);  // never more than the pool
    EXPECT_GE(s->getParticleCount(), 118);
    // This is the size of the pool, not the number alive.
    EXPECT_EQ(s->getTotalParticles(), 120);
}

TEST_F(ParticleTest, GravityModeMovesUnderSpeedAndGravity) {
    eng::ParticleConfig c = plainConfig(1, 1.0f);  // one particle, born after one second
    c.lifespan = 1.0f;
    c.angle = 90;
    c.speed = 60;
    c.gravityX = 30;
    eng::ParticleSystem* s = make(c);
    runUntilBorn(s);
    // runUntilBorn() has already given the particle one step, so 29 more make 30.
    run(s, 29);  // 30 steps of life: 0.5 s
    const auto q = drawQuads(s);
    ASSERT_EQ(q.size(), 1u);
    // Speed 60 at 90 degrees is straight up: 60 * 0.5 = 30 points, so y is 230.
    EXPECT_NEAR(q[0].centre.y, 200 + 60 * 0.5, 0.5);
    // Gravity alone moves it sideways: half of 30 * 0.5 * 0.5 is 3.75, so x is 103.75. The
    // tolerance leaves room for motion summed in steps instead of by formula.
    EXPECT_NEAR(q[0].centre.x, 100 + 0.5 * 30 * 0.25, 0.3);
}

TEST_F(ParticleTest, RadiusModeTurnsAndShrinksTheRadius) {
    eng::ParticleConfig c = plainConfig(1, 1.0f);
    // Mode 1 places a particle by angle and distance from the emitter, the distance going from
    // maxRadius to minRadius over its life.
    c.emitterType = 1;
    c.angle = 0;
    c.maxRadius = 100;
    c.minRadius = 0;
    c.rotatePerSecond = 180;
    eng::ParticleSystem* s = make(c, {400, 400});
    runUntilBorn(s);
    run(s, 29);
    const auto q = drawQuads(s);
    ASSERT_EQ(q.size(), 1u);
    const eng::Vec2 d = q[0].centre - eng::Vec2(400, 400);
    // Halfway through its life the radius is 100 + (0 - 100) * 0.5 = 50, and 180 degrees per
    // second for half a second is a quarter turn.
    EXPECT_NEAR(std::hypot(d.x, d.y), 50, 1);
    // Born at angle 0 (to the left of the centre), a quarter turn on: below it.
    EXPECT_NEAR(d.x, 0, 2);
    EXPECT_NEAR(d.y, -50, 1);
}

TEST_F(ParticleTest, ColourSizeAndSpinFollowLife) {
    eng::ParticleConfig c = plainConfig(1, 1.0f);
    c.startColor = {1, 0, 0, 1};
    c.finishColor = {0, 0, 1, 0};
    c.startSize = 10;
    c.finishSize = 30;
    eng::ParticleSystem* s = make(c);
    // 128 of 255 is about half, and it should lower the alpha without touching red or blue.
    s->setOpacity(128);
    runUntilBorn(s);
    run(s, 29);
    auto q = drawQuads(s);
    ASSERT_EQ(q.size(), 1u);
    // Half of the way from 10 to 30. Red falls from 255 and blue rises from 0, so both are near
    // 128 at this moment.
    EXPECT_NEAR(q[0].width, 20, 0.5);
    EXPECT_NEAR(q[0].color.r, 128, 3);
    EXPECT_NEAR(q[0].color.b, 128, 3);
    EXPECT_NEAR(q[0].color.a, 64, 3);  // half alpha times the node's half opacity

    c.finishSize = -1;  // keeps the start size
    eng::ParticleSystem* keep = make(c);
    // 90 steps are 1.5 seconds: the particle is born after about one second and is well into its
    // life here, so a size that was changing would show.
    run(keep, 90);
    q = drawQuads(keep);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].width, 10, 0.01);
    keep->setScale(2);  // sizes follow the emitter's scale on screen
    // Drawn again with no update in between, so the scale has to take effect in drawing rather
    // than in the stored size.
    q = drawQuads(keep);
    ASSERT_EQ(q.size(), 1u);
    EXPECT_NEAR(q[0].width, 20, 0.01);
}

TEST_F(ParticleTest, LiveParticlesStayWhereTheyWereEmitted) {
    // With a life of ten seconds nothing dies during this one-second test, so the particles
    // counted before the move must still be there after it.
    eng::ParticleSystem* s = make(plainConfig(600, 10.0f), {100, 100});  // 60 per second, no speed
    run(s, 30);
    const int before = s->getParticleCount();
    ASSERT_GT(before, 20);
    // Moves the emitter while about 30 particles are alive; they must not be carried along.
    s->setPosition(500, 700);
    run(s, 30);
    int atOld = 0, atNew = 0;
    for (const Quad& q : drawQuads(s)) {
        // Each comparison adds 0 or 1. Particles do not move here, so each should sit on one of
        // the two emitter positions.
        atOld += std::fabs(q.centre.x - 100) < 0.01f && std::fabs(q.centre.y - 100) < 0.01f;
        atNew += std::fabs(q.centre.x - 500) < 0.01f && std::fabs(q.centre.y - 700) < 0.01f;
    }
    EXPECT_EQ(atOld, before);
    // Old and new together make up the whole count, so none was drawn anywhere between the two
    // places.
    EXPECT_EQ(atOld + atNew, s->getParticleCount());
    EXPECT_GT(atNew, 20);
}

TEST_F(ParticleTest, AllParticlesAreOneDrawCommand) {
    struct BlendCase {
        int source, destination;
        eng::BlendMode mode;
    };
    // Pairs of blend factors and the mode they must select. The last one, 1 with 1, matches none
    // of the special pairs and falls back to Alpha.
    const BlendCase cases[] = {{770, 1, eng::BlendMode::Additive},
                               {770, 771, eng::BlendMode::Alpha},
                               {1, 771, eng::BlendMode::Premultiplied},
                               {1, 1, eng::BlendMode::Alpha}};
    for (const BlendCase& b : cases) {
        eng::ParticleConfig c = plainConfig(500, 1.0f);
        c.speed = 50;
        c.angleVariance = 180;
        c.blendSource = b.source;
        c.blendDestination = b.destination;
        eng::ParticleSystem* s = make(c);
        // 45 steps at 500 per second give about 375 particles, none of them yet at the end of its
        // one-second life.
        run(s, 45);
        eng::DrawList list;
        drawQuads(s, &list);
        ASSERT_EQ(list.commands().size(), 1u) << b.source << "/" << b.destination;
        EXPECT_EQ(list.commands()[0].blend, b.mode);
        EXPECT_EQ(list.commands()[0].texture, 0u);  // no picture: solid squares
        // One quad per live particle, with none skipped and none left over from dead ones.
        EXPECT_EQ(list.quadCount(), static_cast<size_t>(s->getParticleCount()));
        // Makes sure the single command really holds hundreds of quads and not just a handful.
        EXPECT_GT(s->getParticleCount(), 300);
    }
}

// Positions of every quad after a second of a lively description.
std::vector<float> fingerprint(uint64_t seed) {
    eng::testing::HarnessOptions o;
    // The seed belongs to the engine run, so each call starts a harness of its own instead of
    // sharing one.
    o.seed = seed;
    eng::testing::Harness h(o);
    eng::ParticleConfig c = plainConfig(200, 1.0f);
    // Spread in speed, angle, source position and colour makes the result depend on many random
    // draws.
    c.speed = 80;
    c.speedVariance = 40;
    c.angleVariance = 180;
    c.sourceVarianceX = 20;
    c.startColorVariance = {0.5f, 0.5f, 0.5f, 0};
    eng::ParticleSystem* s = eng::ParticleSystem::createWithConfig(c, "fp");
    s->retain();
    s->setPosition(300, 300);
    for (int i = 0; i < 60; ++i) s->update(kFrame);
    std::vector<float> out;
    for (const Quad& q : drawQuads(s)) {
        // Position and red together cover both the motion and the colour draws.
        out.push_back(q.centre.x);
        out.push_back(q.centre.y);
        out.push_back(q.color.r);
    }
    // Given back while the local harness still exists; the returned vector holds plain numbers and
    // nothing of the engine.
    s->release();
    return out;
}

// The two runs with seed 7 must agree exactly, float for float, since any tolerance could hide a
// stray source of randomness. Seed 8 has to differ, which shows that the seed is really used.
TEST(ParticleDeterminism, SameSeedSameParticles) {
    const auto a = fingerprint(7);
    const auto b = fingerprint(7);
    const auto other = fingerprint(8);
    // Two empty lists would also be equal, so the comparison needs something in them.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
}

// Both systems have the same config, place and number of steps, so only their random draws can set
// them apart.
TEST_F(ParticleTest, SystemsHaveTheirOwnStreams) {
    eng::ParticleConfig c = plainConfig(100, 1.0f);
    c.angleVariance = 180;
    c.speed = 100;
    eng::ParticleSystem* first = make(c);
    eng::ParticleSystem* second = make(c);
    run(first, 30);
    run(second, 30);
    const auto a = drawQuads(first), b = drawQuads(second);
    // The emission rate has no randomness, so the counts must match even though the paths differ.
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    EXPECT_NE(a[0].centre, b[0].centre);
}

TEST_F(ParticleTest, StopAndResetSystem) {
    // 60 particles over half a second is 120 per second, two for each step.
    eng::ParticleSystem* s = make(plainConfig(60, 0.5f));
    run(s, 30);
    ASSERT_GT(s->getParticleCount(), 0);
    // Stopping ends emission only. The system counts as finished once it is inactive and its last
    // particle is gone.
    s->stopSystem();
    EXPECT_FALSE(s->isActive());
    EXPECT_FALSE(s->isFinished());  // live particles play out
    // One step more than the half-second life, enough for a particle born just before the stop to
    // run out.
    run(s, 31);
    EXPECT_TRUE(s->isFinished());
    EXPECT_TRUE(drawQuads(s).empty());
    // Makes the system active again with no live particles, so the same object can be played a
    // second time.
    s->resetSystem();
    EXPECT_TRUE(s->isActive());
    EXPECT_EQ(s->getParticleCount(), 0);
    run(s, 10);
    EXPECT_GT(s->getParticleCount(), 0);
}

// On stage: a system with a duration stops emitting, finishes, draws nothing and (when asked)
// leaves its parent.
TEST(ParticlesOnStage, FiniteSystemFinishesAndRemovesItself) {
    eng::testing::Harness h;
    eng::Scene* scene = eng::Scene::create();
    h.run(scene);
    eng::ParticleConfig c = plainConfig(60, 0.25f);
    // Half a second is 30 frames of emission. With a life of 0.25 s, the last particles are gone
    // about 15 frames later.
    c.duration = 0.5f;
    eng::ParticleSystem* keep = eng::ParticleSystem::createWithConfig(c, "keep");
    eng::ParticleSystem* gone = eng::ParticleSystem::createWithConfig(c, "gone");
    gone->setAutoRemoveOnFinish(true);
    // Keeps the pointer valid for the checks at the end. `gone` has no such reference, so it must
    // not be touched after it has removed itself.
    keep->retain();
    scene->addChild(keep);
    scene->addChild(gone);
    h.frame(10);
    EXPECT_GT(keep->getParticleCount(), 0);
    EXPECT_EQ(h.render().drawCallsThisFrame(), 1);  // both systems batch: same texture, same blend
    // Twice the count of one system works because both have the same config, start together and
    // emit without randomness.
    EXPECT_EQ(h.render().quadsThisFrame(), static_cast<size_t>(keep->getParticleCount() * 2));
    h.frame(25);  // 35 frames: emission over
    EXPECT_FALSE(keep->isActive());
    // Frame 35 lies between the end of emission at 30 and the last death at about 45, so the
    // system is inactive but not yet finished.
    EXPECT_GT(keep->getParticleCount(), 0);
    h.frame(20);
    EXPECT_TRUE(keep->isFinished());
    EXPECT_EQ(keep->getParent(), scene);
    EXPECT_EQ(scene->getChildrenCount(), 1u);  // the self-removing one left
    // One more frame makes sure that the quad count belongs to a frame drawn wholly after the
    // finish.
    h.frame(1);
    EXPECT_EQ(h.render().quadsThisFrame(), 0u);
    keep->release();
}

//------------------------------------------------------------------------------------------------
// Files
//------------------------------------------------------------------------------------------------

class ParticleFileTest : public ::testing::Test {
protected:
    // The directory has to exist before the harness starts, since the harness is given its path as
    // the resource directory.
    ParticleFileTest() : dir_(makeDir()), h_(options(dir_)) {}
    ~ParticleFileTest() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static std::string makeDir() {
        char pattern[] = "/tmp/particles_test_XXXXXX";
        return mkdtemp(pattern) ? pattern : "/tmp";
    }
    static eng::testing::HarnessOptions options(const std::string& dir) {
        eng::testing::HarnessOptions o;
        o.resourceDir = dir;
        return o;
    }
    void write(const std::string& name, const std::string& text) {
        // Creates missing folders first, so a name such as "fx/stars.plist" works.
        fs::create_directories(fs::path(dir_ + "/" + name).parent_path());
        // The stream is a temporary: it replaces any earlier content and closes at the end of this
        // statement, so the text is on disk before the next line reads it.
        std::ofstream(dir_ + "/" + name) << text;
    }
    // Counts log lines containing the text, not occurrences, so a result of 1 also rules out a
    // repeated message.
    int logsWith(const std::string& text) const {
        int n = 0;
        for (const auto& l : h_.logs()) n += l.find(text) != std::string::npos;
        return n;
    }

    // Must stay declared before h_, because members are set up in this order and the harness
    // options are made from dir_.
    std::string dir_;
    eng::testing::Harness h_;
};

// Covers three failures: no file, a proper property list without maxParticles, and text that is
// not XML. Each gives a null system and a single log line with the file's name and the reason.
TEST_F(ParticleFileTest, MissingOrBrokenFilesGiveNoSystemAndOneLine) {
    write("broken.plist", plist({{"speed", real(3)}}));
    write("garbage.plist", "\x01\x02 not xml");
    EXPECT_EQ(eng::ParticleSystem::create("nothing_here.plist"), nullptr);
    EXPECT_EQ(eng::ParticleSystem::create("broken.plist"), nullptr);
    EXPECT_EQ(eng::ParticleSystem::create("garbage.plist"), nullptr);
    // Ends at the bracket, so the reason given for a missing file is left open.
    EXPECT_EQ(logsWith("cannot load particles: nothing_here.plist ("), 1);
    EXPECT_EQ(logsWith("cannot load particles: broken.plist (maxParticles missing)"), 1);
    EXPECT_EQ(logsWith("cannot load particles: garbage.plist (not XML"), 1);
}

TEST_F(ParticleFileTest, FileIsReadOnceAndNamesItsTexture) {
    // Registers the picture with the render backend, so the texture named in the description can
    // be found.
    h_.render().addVirtualImage("spark.png", 16, 16);
    write("fx/stars.plist", plist({{"maxParticles", "<integer>40</integer>"},
                                   {"particleLifespan", real(0.5f)},
                                   {"startParticleSize", real(8)},
                                   {"blendFuncSource", "<integer>770</integer>"},
                                   {"blendFuncDestination", "<integer>1</integer>"},
                                   {"textureFileName", "<string>spark.png</string>"}}));
    eng::ParticleSystem* a = eng::ParticleSystem::create("fx/stars.plist");
    ASSERT_NE(a, nullptr);
    // Replaces the file after the first create(). The second one can succeed only by using what
    // was already read.
    write("fx/stars.plist", "overwritten: a second read would fail");
    eng::ParticleSystem* b = eng::ParticleSystem::create("fx/stars.plist");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->config().maxParticles, 40);
    // The system goes by the path it was created from, not by the name of its texture.
    EXPECT_EQ(b->dumpName(), "fx/stars.plist");
    EXPECT_STREQ(b->kind(), "Particles");

    eng::Texture* spark = eng::TextureCache::get()->findImage("spark.png");
    ASSERT_NE(spark, nullptr);
    b->retain();
    // 40 particles over 0.5 s is 80 per second, so 20 steps give about 26 to draw.
    for (int i = 0; i < 20; ++i) b->update(kFrame);
    eng::DrawList list;
    drawQuads(b, &list);
    ASSERT_EQ(list.commands().size(), 1u);
    // The command must carry the id of the cached texture, not 0, which stands for solid squares.
    EXPECT_EQ(list.commands()[0].texture, spark->backendId());
    EXPECT_EQ(list.commands()[0].blend, eng::BlendMode::Additive);
    b->release();
}

// What a description draws with is read as create() reads it, without a system or a texture; a
// file that cannot be used names nothing and leaves its line to create().
TEST_F(ParticleFileTest, PictureOfNamesTheTextureWithoutLoadingIt) {
    write("fx/stars.plist", plist({{"maxParticles", "<integer>40</integer>"},
                                   {"textureFileName", "<string>spark.png</string>"}}));
    write("plain.plist", plist({{"maxParticles", "<integer>4</integer>"}}));
    EXPECT_EQ(eng::ParticleSystem::pictureOf("fx/stars.plist"), "spark.png");
    // Asking for the name must not have put the picture into the texture cache.
    EXPECT_EQ(eng::TextureCache::get()->findImage("spark.png"), nullptr);
    // A description without a texture and a file that cannot be read give the same empty answer,
    // so a caller cannot tell them apart by it.
    EXPECT_EQ(eng::ParticleSystem::pictureOf("plain.plist"), "");
    EXPECT_EQ(eng::ParticleSystem::pictureOf("nothing_here.plist"), "");
    EXPECT_EQ(logsWith("cannot load particles"), 0);
    EXPECT_EQ(eng::ParticleSystem::create("nothing_here.plist"), nullptr);
    // create() still logs its line after pictureOf() has failed on the same file in silence.
    EXPECT_EQ(logsWith("cannot load particles: nothing_here.plist ("), 1);
}

// The file is read once per engine run: a second run in the same process reads it afresh.
TEST_F(ParticleFileTest, EachEngineRunReadsTheFileAfresh) {
    write("burst.plist", plist({{"maxParticles", "<integer>40</integer>"}}));
    eng::ParticleSystem* first = eng::ParticleSystem::create("burst.plist");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->config().maxParticles, 40);
    // The new text on disk is ignored until the engine restarts: 40 before, 12 after.
    write("burst.plist", plist({{"maxParticles", "<integer>12</integer>"}}));
    EXPECT_EQ(eng::ParticleSystem::create("burst.plist")->config().maxParticles, 40);  // this run's copy
    // Starts a new engine run. `first` belongs to the old one and is not used from here on.
    h_.restart();
    eng::ParticleSystem* next = eng::ParticleSystem::create("burst.plist");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->config().maxParticles, 12);
}

TEST_F(ParticleFileTest, MissingTextureStillShowsSolidSquares) {
    write("plain.plist", plist({{"maxParticles", "<integer>30</integer>"},
                                {"startParticleSize", real(4)},
                                {"textureFileName", "<string>no_such_picture.png</string>"}}));
    // A picture that cannot be found does not make create() fail, unlike a broken description.
    eng::ParticleSystem* s = eng::ParticleSystem::create("plain.plist");
    ASSERT_NE(s, nullptr);
    s->retain();
    for (int i = 0; i < 20; ++i) s->update(kFrame);
    eng::DrawList list;
    // 20 steps at 30 per second give about 10 particles, so there is at least one command for the
    // next line to read.
    EXPECT_FALSE(drawQuads(s, &list).empty());
    EXPECT_EQ(list.commands()[0].texture, 0u);
    s->release();
}

}  // namespace
