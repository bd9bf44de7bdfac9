/*
 * Holds the measurements as table rows of id, creator and dependencies, and builds a context's
 * objects from them. As the library loads, allRows joins the three tables and appends a copy of
 * the histogram family shifted to the time ids; createMeasurements and idAt read that one list, so
 * its order fixes both creation and index. createMeasurements goes through it twice: it first
 * creates, attaches and registers an object per row, then connects the rows by id. The static
 * tables are initialised in the order of their definitions, so a table must stay above whatever
 * copies it.
 */
#include "MeasurementFactory.h"

#include <atomic>
#include <memory>
#include <new>
#include <vector>

#include "ArrayMeasurements.h"
#include "FilterMeasurements.h"
#include "GenericMeasurements.h"
#include "HistogramMeasurements.h"
#include "KernelStatus.h"
#include "LevelMeasurements.h"
#include "MeasStatus.h"
#include "SpectralMeasurements.h"
#include "TimingMeasurements.h"
#include "Windows.h"
#include "doPreprocess.h"
#include "measArrayAverage.h"
#include "measContext.h"
#include "measPolyInterpolate.h"

namespace measFactory {
namespace {

using Creator = baseMeas* (*)();

// The nothrow form gives null when memory runs out, which createMeasurements turns into a context
// status. Each instance is a plain function, so the Creator pointer of a row can hold it.
template <typename T>
baseMeas* make() {
    return new (std::nothrow) T();
}
// The operation is a template argument because a Creator takes no parameters: each operation thus
// gets a creator of its own while sharing one class.
template <measElementWise::Op op>
baseMeas* makeElementWise() {
    return new (std::nothrow) measElementWise(op);
}
template <measWindow::Kernel kernel>
baseMeas* makeWindow() {
    return new (std::nothrow) measWindow(kernel);
}
template <measChannelArithmetic::Op op>
baseMeas* makeArithmetic() {
    return new (std::nothrow) measChannelArithmetic(op);
}

double identity(double x, const measSettings&) { return x; }
double addOffset(double x, const measSettings& s) { return x + s.arrayOffset; }
double applyGain(double x, const measSettings& s) { return x * s.arrayGain; }
// A zero of either sign gives 0, not an infinity; a NaN fails the test and comes out as NaN.
double inverse(double x, const measSettings&) { return x == 0.0 ? 0.0 : 1 / x; }
double multiply(double x, double q) { return x * q; }
double add(double x, double q) { return x + q; }
double subtract(double x, double q) { return x - q; }
// A zero q gives the largest finite double whatever x is: -3 / 0 and 0 / 0 both come out as
// +1.797e308, so the sign of x is lost there.
double divide(double x, double q) { return q == 0.0 ? 1.7976931348623157e308 : x / q; }

// Rows of one class use the same keys with other ids: measDifference takes keys 62 and 63 to 8 and
// 9 in row 15, but to 6 and 7 in row 5.
struct Dependency {
    int32_t key;
    uint32_t toId;
};

struct Row {
    uint32_t id;
    const char* className;
    Creator create;
    std::vector<Dependency> dependencies;
};

// The tables are never destroyed: a measurement made while the process ends
// (by an exit handler, or by a thread still running) still finds them.

// "as 1000": the reference-level objects share their dependencies.
const std::vector<Dependency>& kRefVolts =
    *new const std::vector<Dependency>{{15, 15}, {9, 9}, {5, 5}, {7, 7}, {27, 1006}, {38, 1017}};

// Dependencies may run in circles: 6 and 7 name each other, as do 11 and 12. A row therefore need
// not stand below what it depends on, but moving one changes the order of creation and what idAt
// returns. A measExploiter row has one dependency, under key 61, on a row that lists it in return.
const std::vector<Row>& kLevelAndTimingRows = *new const std::vector<Row>{
    {3, "measPeriod", make<measPeriod>, {{22, 1001}}},
    {2, "measFrequency", make<measFrequency>, {{3, 3}}},
    {7, "measVoltageMin", make<measVoltageMin>, {{6, 6}}},
    {6, "measVoltageMax", make<measVoltageMax>, {{7, 7}}},
    {4001, "measHistogram", make<measHistogram>, {{7, 7}, {5, 5}}},
    {8, "measVoltageHi", make<measVoltageHi>, {{28, 1007}, {20, 4001}}},
    {9, "measVoltageLo", make<measVoltageLo>, {{27, 1006}, {20, 4001}}},
    {15, "measDifference", make<measDifference>, {{62, 8}, {63, 9}}},
    {5, "measDifference", make<measDifference>, {{62, 6}, {63, 7}}},
    {10, "measVoltageAverage", make<measVoltageAverage>, {}},
    {4, "measVoltageRMS", make<measVoltageRMS>, {}},
    {17, "measVoltageCycleAverage", make<measVoltageCycleAverage>, {{3, 3}}},
    {16, "measVoltageCycleRMS", make<measVoltageCycleRMS>, {{3, 3}}},
    {0, "measRiseFallTime", make<measRiseFallTime>, {{64, 1000}, {65, 1002}}},
    {1, "measRiseFallTime", make<measRiseFallTime>, {{64, 1002}, {65, 1000}}},
    {12, "measWidthPositive", make<measWidthPositive>, {{22, 1001}, {11, 11}}},
    {11, "measWidthNegative", make<measWidthNegative>, {{22, 1001}, {12, 12}}},
    {14, "measDutyCyclePositive", make<measDutyCyclePositive>, {{3, 3}, {12, 12}}},
    {13, "measDutyCycleNegative", make<measDutyCycleNegative>, {{14, 14}}},
    {1000, "measLowRefVolts", make<measLowRefVolts>, kRefVolts},
    {1001, "measMidRefVolts", make<measMidRefVolts>, kRefVolts},
    {1002, "measHighRefVolts", make<measHighRefVolts>, kRefVolts},
    {18,
     "measOvershoot",
     make<measOvershoot>,
     {{21, 1000}, {23, 1002}, {22, 1001}, {8, 8}, {9, 9}, {15, 15}}},
    {19, "measPreshoot", make<measPreshoot>, {{21, 1000}, {23, 1002}, {8, 8}, {9, 9}, {15, 15}}},
    {1003, "measArea", make<measArea>, {{10, 10}}},
    {1004, "measCycleArea", make<measCycleArea>, {{3, 3}, {17, 17}}},
    {1005, "measIntegral", make<measIntegral>, {}},
    {1006, "measVoltageBase", make<measVoltageBase>, {{9, 9}, {7, 7}}},
    {1007, "measVoltageTop", make<measVoltageTop>, {{8, 8}, {6, 6}}},
    {4002, "measPhaseSpectrum", make<measPhaseSpectrum>, {{29, 4003}}},
    {4003, "measAmpSpectrum", make<measAmpSpectrum>, {{30, 4002}}},
    {1008, "measFFTFrequency", make<measFFTFrequency>, {{29, 4003}, {32, 1009}}},
    {1009, "measExploiter", make<measExploiter>, {{61, 1008}}},
    {1010, "measSlewRate", make<measSlewRate>, {{64, 1002}, {65, 1000}, {66, 0}}},
    {1011, "measSlewRate", make<measSlewRate>, {{64, 1000}, {65, 1002}, {66, 1}}},
    {1012, "measACEstimate", make<measACEstimate>, {{35, 1013}}},
    {1013, "measDCEstimate", make<measDCEstimate>, {}},
};

// Rows may share a class and differ in the operation or in where a key leads: 1016 is
// measFrequency again with key 3 taken to 1015 instead of 3, and 1017 is measDifference over 1007
// and 1006.
const std::vector<Row>& kArrayRows = *new const std::vector<Row>{
    {4008, "measInverse", makeElementWise<inverse>, {}},
    {4010, "measFlatTopWindow", makeWindow<measMath::flatTopWindow>, {}},
    {4009, "measHanningWindow", makeWindow<measMath::hanningWindow>, {}},
    {4006, "measArrayIntegral", make<measArrayIntegral>, {}},
    {4007, "measDerivative", make<measDerivative>, {}},
    {4011, "measPolyInterpolate", make<measPolyInterpolate>, {}},
    {4000, "measPreprocessed", makeElementWise<identity>, {}},
    {1014, "measTimeDelay", make<measTimeDelay>, {{22, 1001}}},
    {4012, "measMultChannels", makeArithmetic<multiply>, {}},
    {4015, "measDivChannels", makeArithmetic<divide>, {}},
    {4013, "measAddChannels", makeArithmetic<add>, {}},
    {4014, "measSubChannels", makeArithmetic<subtract>, {}},
    {500, "doPreprocess", make<doPreprocess>, {}},
    {4016, "measArrayAverage", make<measArrayAverage>, {}},
    {4017, "measButterworthFilter", make<measButterworthFilter>, {}},
    {4018, "measChebyshevFilter", make<measChebyshevFilter>, {}},
    {4019, "measDbConversion", make<measDbConversion>, {{67, 4003}, {32, 1009}}},
    {4020, "measHammingWindow", makeWindow<measMath::hammingWindow>, {}},
    {4021, "measFIRFilter", make<measFIRFilter>, {}},
    {4022, "measBesselFilter", make<measBesselFilter>, {}},
    {4023, "measTriangleWindow", makeWindow<measMath::triangleWindow>, {}},
    {4024, "measBlackmanWindow", makeWindow<measMath::blackmanWindow>, {}},
    {1015, "measAvgPeriod", make<measAvgPeriod>, {{22, 1001}}},
    {1016, "measFrequency", make<measFrequency>, {{3, 1015}}},
    {1017, "measDifference", make<measDifference>, {{62, 1007}, {63, 1006}}},
    {1018, "measPhaseDelay", make<measPhaseDelay>, {{3, 3}, {37, 1014}}},
    {4025, "measArrayOffset", makeElementWise<addOffset>, {}},
    {4026, "measArrayGain", makeElementWise<applyGain>, {}},
    {4027, "measImpulse", make<measImpulse>, {}},
};

// The voltage histogram family; the time family is the same with 20xx
// replaced by 30xx and the histogram 4004 by 4005.
const std::vector<Row>& kVoltageHistogramRows = *new const std::vector<Row>{
    {2000,
     "measHistogramMean",
     make<measHistogramMean>,
     {{57, 4004}, {51, 2001}, {56, 2006}, {55, 2005}, {54, 2004}, {69, 2010}}},
    {2001, "measExploiter", make<measExploiter>, {{61, 2000}}},
    {2004, "measExploiter", make<measExploiter>, {{61, 2000}}},
    {2005, "measExploiter", make<measExploiter>, {{61, 2000}}},
    {2006, "measExploiter", make<measExploiter>, {{61, 2000}}},
    {2010, "measExploiter", make<measExploiter>, {{61, 2000}}},
    {2002, "measDifference", make<measDifference>, {{62, 2005}, {63, 2006}}},
    {2007,
     "measHistogramMeanPlusStdev",
     make<measHistogramMeanPlusStdev>,
     {{50, 2000}, {51, 2001}, {54, 2004}, {57, 4004}, {53, 2003}, {59, 2008}, {60, 2009}}},
    {2008, "measExploiter", make<measExploiter>, {{61, 2007}}},
    {2009, "measExploiter", make<measExploiter>, {{61, 2007}}},
    {2003, "measExploiter", make<measExploiter>, {{61, 2007}}},
    {4004, "measRunVoltageHistogram", make<measRunVoltageHistogram>, {{68, 2011}}},
    {2011, "measExploiter", make<measExploiter>, {{61, 4004}}},
};

// Gives a voltage family id its time counterpart, 2005 to 3005 and 4004 to 4005. Other ids come
// back unchanged, so a dependency on a row outside the family would be shared by both families.
uint32_t toTimeFamily(uint32_t id) {
    if (id == 4004) return 4005;
    return id >= 2000 && id < 3000 ? id + 1000 : id;
}

std::atomic<void (*)()> buildHook{nullptr};

// Every row in creation order, the time family expanded.
std::vector<Row> allRows() {
    if (void (*hook)() = buildHook.load()) hook();
    std::vector<Row> rows = kLevelAndTimingRows;
    rows.insert(rows.end(), kArrayRows.begin(), kArrayRows.end());
    rows.insert(rows.end(), kVoltageHistogramRows.begin(), kVoltageHistogramRows.end());
    // The loop takes each row by value, so the edits leave the voltage table as it is. Row 2002
    // with {62, 2005}, {63, 2006} becomes 3002 with {62, 3005}, {63, 3006}; the keys stay, as the
    // class is the same.
    for (Row row : kVoltageHistogramRows) {
        row.id = toTimeFamily(row.id);
        if (row.id == 4005) {
            row.className = "measRunTimeHistogram";
            row.create = make<measRunTimeHistogram>;
        }
        for (Dependency& d : row.dependencies) d.toId = toTimeFamily(d.toId);
        rows.push_back(row);
    }
    return rows;
}

// Built as the library loads, before any call can reach it: a table built at
// a first use would leave a child forked while another thread builds it
// waiting for ever at its own first use (the builder is not in the child).
const std::vector<Row>& kAllRows = *new const std::vector<Row>(allRows());

const std::vector<Row>& rows() {
    return kAllRows;
}

}  // namespace

void setTableBuildHook(void (*hook)()) noexcept {
    buildHook = hook;
}

// An index past the last row makes at() throw std::out_of_range.
uint32_t idAt(uint32_t creationIndex) { return rows().at(creationIndex).id; }

void createMeasurements(measContext& context) {
    const std::vector<Row>& table = rows();
    for (const Row& row : table) {
        std::unique_ptr<baseMeas> object(row.create());
        const auto dependencyCount = static_cast<uint32_t>(row.dependencies.size());
        // The null test comes first, so attach is called only on an object that exists. When
        // attach fails, the object is destroyed on return, while those of earlier rows stay in the
        // context, not yet connected.
        if (!object || object->attach(&context, &context.invalid, dependencyCount) != 0) {
            context.status = measLibStatus::kStatisticsMissing;
            return;
        }
        // Taken before the move, which leaves object null. The context holds the measurement from
        // here on, even when the insert below fails.
        baseMeas* registered = object.get();
        context.objects.push_back(std::move(object));
        if (context.registry.insert(row.id, registered) != 0) {
            context.status = measLibStatus::kStatisticsMissing;
            return;
        }
    }
    // Connecting needs a pass of its own: with rows that depend on each other in circles, no order
    // of creation would have every target ready.
    for (const Row& row : table) {
        for (const Dependency& d : row.dependencies) context.connect(row.id, d.toId, d.key);
    }
    // Whatever nonzero status is found after connecting becomes this one code, including one that
    // was already set on entry.
    if (context.status != 0) context.status = measLibStatus::kStatisticsMissing;
}

}  // namespace measFactory
