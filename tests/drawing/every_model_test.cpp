// Every component, in every orientation, both presentations and every state
// it can show, drawn off screen: no state may leave its cell without a
// picture, and a state with a picture of its own must show it.
#include "blocks_sources.h"
#include "drawncell.h"
#include "loads_block.h"
#include "meters_block.h"
#include "registry.h"
#include "testsupport/testenv.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using drawtest::DrawnCell;

// The simulator takes the points of a record up to the first unused one as
// connection points and a component with two equal ones for shorted: model
// geometry must never repeat a point.
bool PointsRepeat(const _str_DRAWCOMP& d) {
    int used = 0;
    // Counts the leading points in use. The bound is tested first, so a record with all five
    // points taken is not read past its end.
    while (used < 5 && d.points[used].x != kIntMax) {
        ++used;
    }
    for (int i = 0; i < used; ++i) {
        // Starting at i + 1 compares each pair once and never a point with itself: three points
        // give (0,1), (0,2) and (1,2).
        for (int j = i + 1; j < used; ++j) {
            if (d.points[i].x == d.points[j].x && d.points[i].y == d.points[j].y) {
                return true;
            }
        }
    }
    return false;
}

// One way a model can look. `set` is applied to a cell that is already laid out, just before it is
// drawn.
struct State {
    std::string name;
    std::function<void(DrawnCell&)> set;
    bool ownPicture = false; // differs from the resting picture
};

// A non-zero pass tells the drawing code that analysis results are there. Without it a bulb is
// drawn plain whatever its current.
void Results(DrawnCell& c) {
    c.anlz.pass = 1;
}

void Current(DrawnCell& c, double amps) {
    Results(c);
    c.cell.current = CCmplx(amps, 0.0);
}

// Needs the results mark as well: drawing a bulb without results resets its resistance to the
// normal value. The states of 624 and 625 use this too, so their blocks must keep the resistance
// where LampBlock has it.
void Burnt(DrawnCell& c) {
    Results(c);
    c.Data<voltmdls::LampBlock>().resistance = 1e11;
}

std::vector<State> StatesOf(unsigned modelId) {
    // The resting state has to stay first, because DrawEveryState takes the first image as the one
    // to compare the others with.
    std::vector<State> states{{"at rest", [](DrawnCell&) {}}};
    switch (modelId) {
    case 602:
        states.push_back(
            {"colour code", [](DrawnCell& c) { c.cell.draw.StateWord() = kColourCodeMarker; }});
        break;
    case 603:
        states.push_back({"slider at the top", [](DrawnCell& c) {
                              MExChangeValue(c.Index(), &c.cell, 3, 0); // ten steps up
                          }});
        break;
    case 607:
        // The flag switches the charge bar on; 1.0 left of a capacity of 2.0 fills half of it.
        states.push_back({"charge shown, half", [](DrawnCell& c) {
                              c.cell.draw.flags |= 0x80000;
                              auto& b = c.Data<voltmdls::VoltageSourceData>();
                              b.capacity = 2.0;
                              b.charge = 1.0;
                          }});
        states.push_back({"empty", [](DrawnCell& c) {
                              c.cell.draw.flags |= 0x80000;
                              c.Data<voltmdls::VoltageSourceData>().charge = 0.0;
                          }});
        break;
    case 621:
    case 623:
        states.push_back({"closed",
                          [](DrawnCell& c) {
                              // Closes the contact through the entry point for the right button
                              // instead of writing the block, so the state is reached as in use.
                              MExRtBtnEditData(c.Index(), c.cell.draw.cellRect, &c.cell, nullptr,
                                               nullptr);
                          },
                          true});
        break;
    case 622:
        // The four states cover both sides of the glow limit, a quarter of 0.2 A: 0.04 A is below
        // 0.05 A and need not differ from rest, while 0.1 A and 0.19 A light the bulb in different
        // colours.
        states.push_back({"dim", [](DrawnCell& c) { Current(c, 0.1); }, true});
        states.push_back({"bright", [](DrawnCell& c) { Current(c, 0.19); }, true});
        states.push_back({"off", [](DrawnCell& c) { Current(c, 0.04); }});
        states.push_back({"burnt", Burnt, true});
        break;
    case 624:
        states.push_back({"ringing",
                          [](DrawnCell& c) {
                              Current(c, 0.1);
                              c.Data<voltmdls::BellBlock>().ringing = 1;
                              c.cell.draw.StateWord() = -1;
                          },
                          true});
        states.push_back({"burnt", Burnt, true});
        break;
    case 625:
        for (int k = 0; k < 12; ++k) {
            // `k` is captured by value because the function runs after this loop has ended. The
            // frames need only draw something; that the rotor turns is checked in pixels_test.cpp.
            states.push_back({"frame " + std::to_string(k),
                              [k](DrawnCell& c) {
                                  Current(c, 0.15);
                                  auto& f = c.Data<voltmdls::FanBlock>();
                                  f.running = 1;
                                  f.frame = k;
                              },
                              false});
        }
        states.push_back({"burnt", Burnt, true});
        break;
    case 626:
        states.push_back({"blown",
                          [](DrawnCell& c) {
                              Results(c);
                              c.Data<voltmdls::FuseBlock>().resistance = 1e11;
                              c.cell.draw.StateWord() = -1;
                          },
                          true});
        break;
    case 686:
    case 687:
        // Even a reading of 0 must differ from rest, since a meter with results draws a needle of
        // its own.
        for (double reading : {0.0, 5.0, 50.0}) {
            states.push_back({"reading " + std::to_string(reading),
                              [reading](DrawnCell& c) {
                                  Results(c);
                                  // A voltmeter reads against its polarity.
                                  c.cell.voltage = CCmplx(-reading, 0.0);
                                  // Voltage and current are both set, so the same state serves
                                  // either meter.
                                  c.cell.current = CCmplx(reading, 0.0);
                              },
                              true});
        }
        break;
    default:
        break;
    }
    return states;
}

// Builds the model registry for a screen width and back for the smallest.
class PictureBand {
public:
    explicit PictureBand(int width) { voltmdls::Registry::Rebuild(width); }
    // The registry is shared by the whole test program, and other tests count on the smallest
    // band, such as the 32 x 16 resistor in layout_test.cpp.
    ~PictureBand() { voltmdls::Registry::Rebuild(640); }
};

void DrawEveryState();

TEST(EveryModel, EveryStateDrawsAPictureInEveryOrientationPresentationAndBand) {
    for (int width : {640, 800, 1024}) {
        SCOPED_TRACE(testing::Message() << "screen width " << width);
        PictureBand band(width);
        // A failed ASSERT inside returns from DrawEveryState only, so the remaining widths are
        // still drawn.
        DrawEveryState();
    }
}

// Draws each state on a new cell and checks its points, its picture and, where the state asks for
// it, the difference from rest. It returns void because the ASSERT macros need that.
void DrawEveryState() {
    unsigned ids[32] = {};
    int found = 0;
    MExGetNotPseudoModels(ids, MExGetModelsCount(), &found);
    // A new model in the registry has to be counted here, and its special states added to
    // StatesOf.
    ASSERT_EQ(found, 16);
    for (int i = 0; i < found; ++i) {
        const unsigned id = ids[i];
        const std::vector<int> orientations =
            id == 600 ? std::vector<int>{0, 1} : std::vector<int>{0, 1, 2, 3};
        for (int presentation : {1, 0}) {
            for (int orientation : orientations) {
                // Starts empty for each orientation and presentation, as images from different
                // ones cannot be compared.
                QImage resting;
                for (const State& state : StatesOf(id)) {
                    SCOPED_TRACE(testing::Message()
                                 << "model " << id << " presentation " << presentation
                                 << " orientation " << orientation << ", " << state.name);
                    // A new cell for each state keeps the flags, results and block data of one
                    // state out of the next.
                    DrawnCell c(id, orientation, presentation);
                    state.set(c);
                    const QImage image = c.Render();
                    EXPECT_FALSE(PointsRepeat(c.cell.draw));
                    if (id == 600) {
                        // A wire is a line between its ends.
                        EXPECT_GE(
                            drawtest::NonWhitePixels(image, QRect(c.At(c.cell.draw.points[0]),
                                                                  c.At(c.cell.draw.points[1]))),
                            40);
                        // A wire has no picture, so the checks below do not apply. Its ends are 40
                        // pixels apart, which makes a line of 41 pixels with both ends counted.
                        continue;
                    }
                    ASSERT_NE(MExGetBmpHandle(c.Index(), &c.cell.draw, &c.anlz), nullptr);
                    const QRect picture = c.Picture();
                    // An empty rectangle would let the pixel check below pass with 0 against 0.
                    // For a picture of 32 x 16 that check asks for 512 / 20 = 25 pixels.
                    ASSERT_FALSE(picture.isEmpty());
                    // Symbols are thin lines; still far more than a few stray pixels.
                    EXPECT_GE(drawtest::NonWhitePixels(image, picture),
                              picture.width() * picture.height() / 20);
                    // True only for the first state, so the resting image is never compared with
                    // itself.
                    if (resting.isNull()) {
                        resting = image;
                    } else if (state.ownPicture && !(id >= 686 && presentation != 1)) {
                        // (The meter symbols have no needle.)
                        EXPECT_FALSE(drawtest::SameIn(image, resting, picture));
                    }
                }
            }
        }
    }
}

} // namespace
