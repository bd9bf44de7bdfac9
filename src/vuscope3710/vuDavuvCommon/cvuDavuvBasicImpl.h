// The device-independent layer of the driver object: a body for every
// operation of the interface except the 24 left to the device layer, the 16
// operations it adds (orders 215 to 230), and the members it holds. The
// calibration, EEPROM, register, memory, equalization and configuration-list
// families only refuse (function not supported).
#pragma once

#include <string>

#include "autosetup/AutoSetupInterface.h"
#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"
#include "vuDavuvCommon/APIAttributeMap.h"
#include "vuDavuvCommon/AcquisitionQuestion.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/MeasurementLibrary.h"
#include "vuDavuvCommon/MeasurementRequest.h"
#include "vuDavuvCommon/RememberedLists.h"
#include "vuDavuvCommon/StagedArrays.h"
#include "vuDavuvCommon/cvuDavuvBase.h"

namespace vuscopecommon {

class cvuDavuvBasicImpl : public cvuDavuvBase {
  public:
    // Destroys every measurement library (2 x channel count entries, empty
    // ones skipped) and its table, the sample arrays likewise, the fetch
    // signatures and the arrival samples, then the attribute map with its
    // attribute objects. The
    // auto-setup object, the IVI engine table and the generic scope table go
    // before the map, in that order.
    ~cvuDavuvBasicImpl() override;

#define VU_BASIC_DECLARE_Base_SDI_Destructor(name, result, parameters)
#define VU_BASIC_DECLARE_Base_SDI_Operation(name, result, parameters)
#define VU_BASIC_DECLARE_Base_SDI_Special(name, result, parameters)
#define VU_BASIC_DECLARE_Base_SDI_Overridden(name, result, parameters) result name parameters override;
#define VU_BASIC_DECLARE_Base_Basic_Operation VU_BASIC_DECLARE_Base_SDI_Overridden
#define VU_BASIC_DECLARE_Base_Basic_NotSupported VU_BASIC_DECLARE_Base_SDI_Overridden
#define VU_BASIC_DECLARE_Base_Basic_Silent VU_BASIC_DECLARE_Base_SDI_Overridden
#define VU_BASIC_DECLARE_Base_Basic_ConfigList VU_BASIC_DECLARE_Base_SDI_Overridden
#define VU_BASIC_DECLARE_Base_Basic_Special VU_BASIC_DECLARE_Base_SDI_Overridden
#define VU_BASIC_DECLARE_Basic_Basic_Operation(name, result, parameters) virtual result name parameters;
#define VU_BASIC_DECLARE_Basic_Basic_Special VU_BASIC_DECLARE_Basic_Basic_Operation
#define VU_BASIC_DECLARE_Basic_SDI_Operation(name, result, parameters) virtual result name parameters = 0;
#define VU_BASIC_DECLARE_Basic_SDI_Special VU_BASIC_DECLARE_Basic_SDI_Operation
#define VU_BASIC_DECLARE_SDI_SDI_Operation(name, result, parameters)
#define VU_DRIVER_OPERATION(order, name, declaredIn, implementedIn, kind, result, parameters) \
    VU_BASIC_DECLARE_##declaredIn##_##implementedIn##_##kind(name, result, parameters)
#include "vuDavuvCommon/DriverOperations.def"
#undef VU_DRIVER_OPERATION

    ViInt32 channelCount() const noexcept { return channelCount_; }
    ViConstString p2pStreamList() const noexcept { return p2pStreamList_; }
    ViInt32 p2pStreamCount() const noexcept { return p2pStreamCount_; }
    APIAttributeMap& attributeMap() noexcept { return attributeMap_; }
    // The lists the typed attribute access parsed lately; forgotten whenever
    // a parser is made anew.
    RememberedLists& rememberedLists() noexcept { return rememberedLists_; }
    // Marks every measurement library's samples stale (empty entries skipped):
    // a new acquisition or fetch makes their samples out of date, and its
    // records are records of their own.
    void markMeasurementsStale() noexcept;
    // Marks channel c's two libraries new and its samples to be fetched again
    // at the next measurement (once: the libraries stay new until they
    // compute, the samples fetched are current).
    void markChannelSamplesStale(ViInt32 c) noexcept;
    // What a fetch found VUSCOPE_ATTR_FETCH_CACHE_INVALID to be before it
    // (true: a setting discarded the acquisition, or a synchronised initiate
    // began a new one), and false again after it succeeded: a fetch that
    // succeeds after the flag read true notes that the session holds
    // another acquisition than the measurements' records come from. The
    // note changes no running measurement and makes no record current: the
    // next request that succeeds takes it (its records enter as the new
    // acquisition's), or the next initiate, reset or calibration.
    void noteFetchCacheInvalid(bool invalid) noexcept;
    // What a reset leaves of the measurements: every library (kept) without
    // processing steps, statistics or running sets, as after an open, its
    // samples to be fetched again.
    void emptyMeasurementLibraries();

  protected:
    // The measurement operations' shared steps (WaveformMeasurements.cpp).
    ViStatus measurementRecordLoop(ViSession vi, ViConstString channelList, ViInt32 measFunction,
                                   bool statistics, ViReal64 timeout, ViReal64* result,
                                   ViReal64* mean, ViReal64* stdev, ViReal64* min, ViReal64* max,
                                   ViInt32* numInStats);
    ViStatus channelIndices(ViSession vi, ViConstString channelList,
                            vuhtl::Vector<uint32_t>& indices, vuhtl::Vector<vuhtl::String>* names);
    // The waveforms a request names, for a failed one to zero the information
    // of each before their count is known (WaveformsAsked.cpp): channels x
    // the records asked (VUSCOPE_ATTR_FETCH_NUM_RECORDS; -1 those from
    // VUSCOPE_ATTR_FETCH_RECORD_NUMBER to the acquisition's last), at least 1.
    size_t waveformsAsked(ViSession vi, size_t channels);
    // The same for the channels of channelList: a blank list, or one the
    // parser refuses (as the request refused it before), counts 1 channel.
    size_t waveformsAsked(ViSession vi, ViConstString channelList);
    // A measurement request's phases (MeasurementRequest.cpp). The form
    // reads the request's records, waveforms and channel indices; decide
    // then reads the window and settles every refusal that does not depend
    // on the samples' values (each channel's window and the channel enabled,
    // each library's refusal of the record's length, spacing and settings,
    // the last record's arrival within the time-out; a request of one record
    // fetches it then, as its measurement would), each waveform's size
    // where the request asks or stages them, and takes the memory the
    // request needs. measure fetches each waveform's samples (when the
    // channel does not hold them) and has measure measure it. Every fetch
    // goes into the request's own samples; nothing a later request reads
    // changes before the request succeeds: its commit makes its records
    // the channels' (their samples, the current records, the acquisition
    // held), a failure lets them go. end writes back the fetch position;
    // every decided request ends with it.
    ViStatus decideMeasurementRequest(ViSession vi, tMeasurementRequest& request);
    ViStatus measureRequest(ViSession vi, tMeasurementRequest& request, tWaveformMeasure& measure);
    void endMeasurementRequest(ViSession vi, tMeasurementRequest& request);
    // Begins the request in every library (deciding; the request's own
    // samples made on first use), and ends it: a request that succeeded
    // makes its records the channels' samples and current ones, and its
    // acquisition the driver's.
    ViStatus beginLibrariesRequest(ViSession vi, tMeasurementRequest& request);
    void endLibrariesRequest(tMeasurementRequest& request, bool succeeded);
    // Asks the device whether it holds its acquisition (held), and whether
    // the samples held may no longer be of it (changed: they then answer no
    // more): the device says that acquisition ended, or a fetch noted
    // another one.
    ViStatus acquisitionMayHaveChanged(ViSession vi, AcquisitionHeld& held, bool& changed);
    // The refusal of a library's failure recorded in request.
    ViStatus reportRequestFailure(ViSession vi, const tMeasurementRequest& request);
    ViStatus decideChannelWindow(ViSession vi, tMeasurementRequest& request, ViInt32 c);
    // A request's refusal of channel c's window (asked, the size question's),
    // as its fetch refuses it.
    ViStatus fetchRefusal(ViSession vi, tMeasurementRequest& request, ViInt32 c,
                          ViStatus asked);
    ViStatus decideWaveform(ViSession vi, tMeasurementRequest& request, ViInt32 c, ViInt64 record,
                            uint32_t* size);
    ViStatus decideArrival(ViSession vi, tMeasurementRequest& request);
    ViStatus prepareWaveformSamples(ViSession vi, tMeasurementRequest& request, ViInt32 c,
                                    ViInt64 record);
    // Channel c's samples of record, fetched into the request's own unless
    // the request measures them already (its own, or those the channel
    // holds while the request fetched none of the channel).
    ViStatus fetchRequestRecord(ViSession vi, tMeasurementRequest& request, ViInt32 c,
                                ViInt64 record);
    // The fetch position the request's next fetch or size question takes:
    // records records from record, written where it differs from what the
    // request wrote last.
    ViStatus setFetchPosition(ViSession vi, tMeasurementRequest& request, ViInt64 record,
                              ViInt64 records);
    tMeasFetchSignature requestSignature(const tMeasurementRequest& request, ViInt32 c,
                                         ViInt64 record) const;
    // Where the samples channel c's measurements of request read came from:
    // the request's own, once it fetched for the channel, else those the
    // channel holds, while they are of the request's acquisition (none
    // otherwise).
    tMeasFetchSignature measuredSignature(const tMeasurementRequest& request, ViInt32 c) const;
    // Fetches the fetch position's record of channel name into samples (the
    // request's own), n samples of its window at most; for none asked,
    // empties them (spaced at rate). A failure leaves them holding no record.
    ViStatus fetchMeasurementSamples(ViSession vi, measArray& samples, ViConstString name,
                                     uint32_t n, ViReal64 timeout, ViReal64 rate);
    ViStatus getOtherChannel(ViSession vi, ViConstString channelName, std::string& otherName,
                             ViInt32& otherIndex);
    ViStatus selectSingleRecord(ViSession vi, ViInt32 recordNumber);
    ViStatus singleMeasurement(ViSession vi, ViConstString channelList, ViReal64 timeout,
                               ViInt32 measFunction, ViReal64* result, bool read);

    cvuDavuvBasicImpl() noexcept = default;

    // The measurement side: library i measures sample array i; entry c is the
    // first library of channel c, entry N + c its second (N channels).
    iMeasurementLibrary** measurementLibraries_ = nullptr;  // 2 x channel count, owned
    measArray** measurementSamples_ = nullptr;              // 2 x channel count, owned
    tMeasFetchSignature* fetchSignatures_ = nullptr;        // channel count, owned
    // A request's own samples, array i library i's (made at the first
    // request, kept for the next): its fetches write them, and its commit
    // exchanges them with the samples held.
    measArray* requestSamples_ = nullptr;  // 2 x channel count, owned
    // Counts the acquisitions the measurements saw: a record of the
    // libraries is (this count, its record number).
    uint64_t measurementAcquisition_ = 1;
    // VUSCOPE_ATTR_FETCH_CACHE_INVALID last read true, and a fetch that
    // succeeded since noted another acquisition (noteFetchCacheInvalid).
    bool fetchCacheInvalidRead_ = false;
    bool anotherAcquisitionNoted_ = false;
    // The samples of a request's last record fetched to know it arrived
    // (owned, made on first use), and an array request's staged waveforms.
    measArray* arrivalSamples_ = nullptr;
    tStagedArrays stagedArrays_;
    ViInt32 channelCount_ = 0;
    ViConstString p2pStreamList_ = "default";  // identifiers of the "P2PStreams" capability
    ViInt32 p2pStreamCount_ = 1;
    APIAttributeMap attributeMap_;  // attribute identifier -> typed attribute object
    RememberedLists rememberedLists_;
    // The process's tables of the two run-time libraries, taken by
    // loadRuntimeLibraries (shared by every driver object, never freed).
    vuscope_wrapper::VUDavuvLibrary* genericScopeTable_ = nullptr;
    ivi_wrapper::IVILibrary* iviEngineTable_ = nullptr;
    // Made by loadRuntimeLibraries at the object's first auto-setup; owned.
    vuscopeautosetup::AutoSetupInterface* autoSetup_ = nullptr;  // over the two tables
    // The records of a multi-waveform fetch, reused by the session's fetches
    // (under the session lock).
    vuhtl::Vector<WaveformInfoRecord> fetchRecords_;
};

}  // namespace vuscopecommon
