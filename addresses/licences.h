// The licences of an address (Lizenzen): their list in the address window and the licence dialog.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One row of Lizenzen.
struct KundenLizenzData {
    int64_t ID = 0;
    int64_t kundenID = 0;
    std::string produkt;
    std::string liz_code;
    int64_t expire_date = 0;   // yyyymmdd
    int64_t isActive = 0;
    int64_t isTestlizenz = 0;
    std::string bemerkung;
};

// The licences of the address whose window is open.
extern std::vector<KundenLizenzData> gKundenLizenzList;

int LoadKundenLizenzen(int64_t adrID);
int FillKundenLizenzList();
KundenLizenzData* FindKundenLizenz(int64_t licID);
int EditKundenLizenz(int64_t licID, int64_t adrID);
int SaveKundenLizenz(int64_t licID, int64_t adrID);
// A random code of that length that no licence holds yet; "" below 1.
std::string MakeKundenLizenzCode(int length);
int IsKundenLizenzCodeFree(const std::string& code);
int DeleteKundenLizenz(int64_t licID, int64_t adrID);
// target 0: the user chooses the address.
int MoveKundenLizenz(int64_t licID, int64_t adrID, int64_t targetAdrID);
// The date one calendar month after yyyymmdd, clamped to that month's last day.
int64_t OneMonthLater(int64_t yyyymmdd);
