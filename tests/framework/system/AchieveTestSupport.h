#pragma once
#include <string>
#include <vector>

#include "file/cPath.h"
#include "file/sFile.h"
#include "system/Hash.h"
#include "system/sAchieve.h"

namespace yoha::test {

// The two achievement tables in the converted CSV dialect (rows end with a carriage
// return). The data table's columns are found by name, so its header keeps them out of
// their usual order.
inline std::string achieveStatTable(const std::vector<std::string>& rows) {
    std::string text = "Name,Start,Min,Max,Flag\r";
    for (const std::string& row : rows) text += row + "\r";
    return text;
}
inline std::string achieveDataTable(const std::vector<std::string>& rows) {
    std::string text =
        "Name,Flag,StatValue,StatName,NameJp,NameEn,NameTc,NameSc,NameKo,NameLa,"
        "CommentJp,CommentEn,CommentTc,CommentSc,CommentKo,CommentLa\r";
    for (const std::string& row : rows) text += row + "\r";
    return text;
}

// Statistics 0..100 that rise only, that may go down, and a float one; achievements at 10
// and 20 on the first, one on the float statistic and one unbound.
inline std::string standardStats() {
    return achieveStatTable(
        {"Stat_Up,0,0,100,-", "Stat_Down,0,0,100,ArrowDecrease", "Stat_Real,0.5,0.0,10.0,-"});
}
inline std::string standardDatas() {
    return achieveDataTable({"Ach_Ten,-,10,Stat_Up,j,e,t,s,k,l,cj,ce,ct,cs,ck,cl", "Ach_Twenty,-,20,Stat_Up",
                             "Ach_Real,-,2.5,Stat_Real", "Ach_Free,Secret,-,-"});
}

inline Vx::iAchieveStat* findStat(const Vx::sAchieve& achieve, const char* name) {
    return achieve.findStatInt(Vx::hashString(name));
}
inline Vx::iAchieveData* findData(const Vx::sAchieve& achieve, const char* name) {
    return achieve.findData(Vx::hashString(name));
}

}  // namespace yoha::test
