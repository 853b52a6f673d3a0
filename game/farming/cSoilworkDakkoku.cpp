#include "farming/cSoilworkDakkoku.h"

void cSoilworkDakkoku::evaluate() {
    recordFinish();
}

void cSoilworkDakkoku::writeBackup(SOILWORK_RECORD_T& record) const {
    iSoilworkPlayer::writeBackup(record);
    record.mDakkoku_IneCount = mIneCount;
}

void cSoilworkDakkoku::readBackup(const SOILWORK_RECORD_T& record) {
    iSoilworkPlayer::readBackup(record);
    mIneCount = record.mDakkoku_IneCount;
}
