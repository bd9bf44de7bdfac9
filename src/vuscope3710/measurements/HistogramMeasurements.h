// Histograms of waveform samples and the statistics of the accumulating ones:
// the last-acquisition voltage histogram, rebuilt from each waveform between
// its extremes, and the voltage and time histograms that add every new
// waveform to fixed bins until their statistics are cleared.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "RecordScale.h"
#include "baseMeas.h"
#include "measRunningRecords.h"

// Last-acquisition histogram (id 4001): one count per bin, first x the centre
// of bin 0, increment the bin width; the value is the sample count.
class measHistogram : public baseArrayMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
    uint32_t outputLength(uint32_t n) override;
    // One sample spans no bin.
    int32_t recordRefusal(uint32_t n) override;
    // The bins span the samples' extremes: their values decide the width (NaN).
    double outputIncrement(uint32_t n, double increment) override;
    // A flat record spans no bin.
    bool refusesOnValues() const override { return true; }
    virtual double firstBinCenter() { return bins_->firstX; }
    // The counts of the bins as valueAt reads them, read in place: none
    // unless a computed value stands.
    std::span<const double> counts() {
        const uint32_t n = elementCount();
        if (!computed || n == 0) return {};
        return {bins_->data, n};
    }
    // The centre of bin i, taken in the scaled domain of the bins and scaled
    // back once: bins far out, or narrower than the smallest double, keep
    // centres apart where the first x and the increment alone would not.
    double xAt(uint32_t i) final { return binCentre(i); }
    double binCentre(uint32_t i) const {
        const BinLayout& l = *layout_;
        const double scaledFirst = l.scaledLowEdge + l.scaledWidth / 2;
        return l.scale.up(scaledFirst + static_cast<double>(i) * l.scaledWidth);
    }

  protected:
    // Where the bins lie (beside the counts' number, first x and increment).
    struct BinLayout {
        measScale::RecordScale scale;
        double lowEdge = 0.0;
        double scaledLowEdge = 0.0;
        double scaledWidth = 0.0;
    };

    // Calls count(binOf), binOf(x) the bin of x: trunc((x − lowEdge) / width)
    // as a double (NaN for NaN x), in the scaled domain of the bins so that
    // no difference overflows; binOf.quotient(x) the same untruncated.
    // binOf is a value of its own, which a loop keeps in registers while it
    // stores counts; bins at no scale get one without the multiplication.
    template <typename Count>
    auto withBinMap(Count count) const {
        const BinLayout& l = *layout_;
        if (l.scale.scales()) return count(ScaledBins{l.scale.downFactor(), l.scaledLowEdge, l.scaledWidth});
        return count(PlainBins{l.scaledLowEdge, l.scaledWidth});
    }
    // Sets lowEdge, the width and the count of the bins: count bins from low
    // over a span given in the domain of scale (low and the span's upper end
    // brought near 1), so that a span beyond the range of doubles is no fault.
    void layBins(double low, double scaledSpan, const measScale::RecordScale& scale,
                 uint32_t count);
    // The same for bins from low to high.
    void layBinsBetween(double low, double high, uint32_t count);
    // The width of the bins layBinsBetween lays out.
    static double binWidthBetween(double low, double high, uint32_t count);
    // The width of the bins in their scaled domain (0 exactly when the span is 0).
    double scaledWidth() const { return layout_->scaledWidth; }
    const measArray& arrayNow() const override { return *bins_; }

    // The bins as they stand: their counts (with their number, the first
    // centre and the width) and their layout. The object's own array and
    // layout, unless a subclass keeps them elsewhere.
    measArray* bins_ = &array;
    BinLayout* layout_ = &ownLayout_;

  private:
    // quotient(x) is x's distance from the low edge in bin widths; the
    // call, its truncation.
    struct PlainBins {
        double lowEdge;
        double width;
        double quotient(double x) const { return (x - lowEdge) / width; }
        double operator()(double x) const { return std::trunc(quotient(x)); }
    };
    struct ScaledBins {
        double down;
        double scaledLowEdge;
        double scaledWidth;
        double quotient(double x) const { return (x * down - scaledLowEdge) / scaledWidth; }
        double operator()(double x) const { return std::trunc(quotient(x)); }
    };
    BinLayout ownLayout_;
};

// Accumulating voltage histogram (id 4004) over fixed bins. It takes each
// acquired record once (measContext::recordKey), as a step only while the
// steps run: a request of it while it is a step answers what it holds. A
// record taken again answers the histogram right after it entered (the
// records before the acquisition and the acquisition's up to it, in the
// order taken); a new input of a record taken in the current acquisition (a
// fetch again, the steps run again, a new window) replaces the hits it gave.
// Beside the one array of bins it keeps, per record of the acquisition, the
// bins its samples fell into or, for a record of more hits than bins, each
// bin's hits, and the samples of the record taken last: a record enters in
// a pass over its samples and leaves in a pass over the lesser of its hits
// and the bins.
class measRunVoltageHistogram : public measHistogram {
  public:
    measRunVoltageHistogram();
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
    uint32_t outputLength(uint32_t n) override;
    // Bounds out of order when the bins are to be laid out again; bins laid
    // out take every record.
    int32_t recordRefusal(uint32_t n) override;
    // The width of the bins laid out, or of those the settings lay out next.
    double outputIncrement(uint32_t n, double increment) override;
    // Its bins are fixed: every record enters them.
    bool refusesOnValues() const override { return false; }
    // Restarts the histogram with the current record's hits alone (when it
    // took them): the bins are laid out again at its next computation, and
    // the record enters them from its samples. Then the statistics.
    void resetStats() override;
    // Room for the hits of the records and the samples of the last, and for
    // the bins when they are to be laid out.
    int32_t reserveRecords(const measRecordsTaken& taken) override;
    // Lays out and empties the bins: 0, the layout's failure, 2 for no bin, 4.
    virtual int32_t resetBins();
    virtual uint32_t configuredBinCount() const;
    // Lays out the bins from the settings: 0, or 44 for bounds out of order.
    virtual int32_t setupBins();
    // The width of the bins setupBins lays out.
    virtual double configuredBinWidth() const;
    // 44 when the bounds of the settings are out of order, else 0.
    virtual int32_t boundsRefusal() const;

  protected:
    // Writes the bin of each sample inside the bins, in sample order, to
    // bins (room for count) and counts it into the histogram, in one pass;
    // the number written.
    virtual uint32_t enterSamples(const double* data, uint32_t count, double increment,
                                  double firstX, uint32_t* bins);
    // The bins, their layout, the records' hits and the samples of the
    // record taken last, beside the statistics.
    bool beginPending() override;
    void commitPending() override;
    void dropPending() override;

    // The bins are to be laid out again (from the settings) at the next
    // computation.
    bool& needsReset() { return standing().needsReset; }
    bool needsReset() const { return standing().needsReset; }

  private:
    // What a record added (count hits), in room for room values: the bin
    // of each of its samples inside the bins, in sample order, or, where it
    // has more hits than there are bins (binCount of them), each bin's
    // hits: a record keeps the lesser of its samples and the bins.
    struct RecordHits {
        std::unique_ptr<uint32_t[]> bins;
        uint32_t room = 0;
        uint32_t count = 0;
        uint32_t binCount = 0;  // 0: the bin of each hit
    };
    // The room a record of n samples takes: the lesser of n and the bins
    // (those laid out, or those the settings lay out next).
    uint32_t roomTaken(uint32_t n) const;
    // Enters the samples into the bins and what they added into record
    // (room for roomTaken(n)), through hitBins_ (room for n).
    void enterRecord(const double* data, uint32_t n, double increment, double firstX,
                     RecordHits& record);
    // Takes the record the histogram computes over; sets the status.
    void take(const double* data, uint32_t count, double increment, double firstX);
    // Room for n values: a spare one, or new (may throw std::bad_alloc).
    RecordHits roomFor(uint32_t n);
    // Keeps the room of hits let go of for the records to come.
    void retire(RecordHits&& hits);
    // Drops the records of the former acquisition, whose room becomes
    // spare, and takes key's (may throw std::bad_alloc, the records kept).
    void startAcquisition(const measRecordKey& key);
    // Brings the bins to the hits before the acquisition and those of its
    // first n records, folding records in or out.
    void foldTo(std::size_t n);
    // Adds step (1 or -1) times the hits of record to the bins.
    void fold(const RecordHits& record, double step);

    // The samples of the record taken last, as they came: the record a
    // restart keeps enters the bins laid out anew from them (its bins in a
    // former layout, or under former volt bounds, are none of the new ones).
    struct TakenSamples {
        measRecordKey key;
        uint64_t input = 0;  // 0: none held
        std::vector<double> x;
        double increment = 0.0;
        double firstX = 0.0;
    };
    // Holds the samples of key's record (a copy); false without memory.
    bool holdSamples(const double* data, uint32_t count, double increment, double firstX);

    // What the histogram holds: the bins and their layout, whether they are
    // to be laid out again, and the hits of the record taken last.
    struct Totals {
        measArray bins;
        BinLayout layout;
        bool needsReset = true;
        double newHits = 0.0;
    };
    // The totals as they stand: a pending request's own (working_, a copy
    // of the held ones it changes, which the bins_ and layout_ of the
    // histogram show) while one runs, else the held ones. The samples taken
    // last are the request's own from the first it takes (until then the
    // held ones stand for them). A commit makes the request's the held ones;
    // a failure lets them go.
    Totals& standing() { return pendingTotals_ ? working_ : held_; }
    const Totals& standing() const { return pendingTotals_ ? working_ : held_; }
    const TakenSamples& lastTaken() const { return pendingTotals_ && ownTaken_ ? workingTaken_ : heldTaken_; }
    // Shows the totals that stand.
    void showStanding();

    Totals held_;
    Totals working_;
    TakenSamples heldTaken_;
    TakenSamples workingTaken_;
    bool pendingTotals_ = false;
    bool ownTaken_ = false;
    measRunningRecords<RecordHits> records_;
    // The room of the former acquisition's records, for the next ones.
    std::vector<RecordHits> spare_;
    // The bin of each hit of the record being entered.
    std::vector<uint32_t> hitBins_;
};

// Accumulating time histogram (id 4005): samples strictly between the volt
// bounds, binned by their time.
class measRunTimeHistogram : public measRunVoltageHistogram {
  public:
    uint32_t configuredBinCount() const override;
    int32_t setupBins() override;
    double configuredBinWidth() const override;
    int32_t boundsRefusal() const override;

  protected:
    uint32_t enterSamples(const double* data, uint32_t count, double increment, double firstX,
                          uint32_t* bins) override;
};

// Mean of an accumulating histogram (ids 2000, 3000); delivers the standard
// deviation, the lowest and highest occupied bin centres, the hits and the mode.
class measHistogramMean : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};

// Percent of hits within one standard deviation of the mean (ids 2007,
// 3007); delivers the median and the shares within two and three.
class measHistogramMeanPlusStdev : public baseMeas {
  public:
    double compute(const double* data, uint32_t count, double increment, double firstX) override;
};
