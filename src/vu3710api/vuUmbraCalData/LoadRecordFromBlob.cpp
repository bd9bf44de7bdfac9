// The calibration-data serialisation registrations: instantiating the loads of
// the three records for the archive here creates the archive's serializer of
// every record class (with its class information) while the library loads.
#include "vuUmbraCalData/LoadRecordFromBlob.h"

#include "vuUmbraCalData/BlobStreamBuffer.h"
#include "vuUmbraCalData/PortableBinaryIArchive.h"

namespace vuUmbraCalData {

template <typename Record>
void loadRecordFromBlob(CalBlob blob, Record& record) {
    BlobStreamBuffer buffer(blob);
    calbs::portable_binary_iarchive archive(buffer, 0);
    archive >> record;
}

template void loadRecordFromBlob<FactoryCalData>(CalBlob, FactoryCalData&);
template void loadRecordFromBlob<ExternalCalData>(CalBlob, ExternalCalData&);
template void loadRecordFromBlob<SelfCalData>(CalBlob, SelfCalData&);

}  // namespace vuUmbraCalData
