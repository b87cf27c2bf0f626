#include "copyconv/fehler.h"

#include <array>
#include <utility>

#include "platform/machine.h"

namespace copyconv {

namespace {

struct ErrorState {
    std::int16_t number = 0;
};
ErrorState& state() { return platform::machine().run_state<ErrorState>(); }

// Library number for each DOS code 0 to 33 (0 to 18 DOS's own, 19 to 32 the library's).
constexpr std::array<std::int16_t, 34> kDosCodes = {
    0,   127, 53,  76,  78,  75,  52,  127, 127, 127, 127, 127, 127, 127, 127, 77, 75,
    74,  53,  64,  58,  61,  67,  62,  80,  81,  82,  83,  84,  73,  85,  86,  87, 127};

// Library number for each critical-error code 0 to 13.
constexpr std::array<std::int16_t, 14> kCriticalCodes = {70, 68, 71, 57, 57, 57, 57, 72, 57, 27, 25, 57, 57, 127};

// Searched from the top by number, so the order is free but a number should appear once.
constexpr std::pair<std::int16_t, std::string_view> kTexts[] = {
    {7, "Zuwenig Speicher"},
    {14, "Zuwenig Stringspeicherplatz"},
    {25, "Geraete-Fehler"},
    {27, "Papier zu Ende"},
    {52, "Falsche Dateinummer"},
    {53, "Datei nicht gefunden"},
    {57, "Geraete-E/A-Fehler"},
    {58, "Datei existiert bereits"},
    {61, "Disk/Platte voll"},
    {62, "Eingabe nach Ende"},
    {64, "Unzul. Dateiname"},
    {67, "Verzeichnis voll"},
    {68, "Laufwerk existiert nicht"},
    {70, "Schreibschutz vorhanden"},
    {71, "Laufwerk nicht bereit"},
    {72, "Datentraeger-Fehler"},
    {73, "Netzwerk nicht installiert"},
    {74, "Umbenennen zw. Disk/Festplatte"},
    {75, "Zugriff verweigert"},
    {76, "Pfad nicht gefunden"},
    {77, "Unzul. Laufwerkangabe"},
    {78, "Zuviele Kanalnummern"},
    {79, "FAT defekt"},
    {80, "Unzul. Uhrzeit-Angabe"},
    {81, "Unzul. Datum-Angabe"},
    {82, "Unzul. Parameter"},
    {83, "Puffer zu klein"},
    {84, "Aktuelles Verzeichnis umbenannt"},
    {85, "Sperr-Konflikt"},
    {86, "Share-Konflikt"},
    {87, "Nur-Lesen-Konflikt"},
    {100, "Zuwenige Elemente"},
};

}  // namespace

std::int16_t DOSFEHLER() { return state().number != 0 ? -1 : 0; }
std::int16_t FEHLERNR() { return state().number; }
void FEHLERSETZ(std::int16_t number) { state().number = number; }

std::string FEHLERTEXT(std::int16_t number) {
    for (const auto& [n, text] : kTexts)
        if (n == number) return std::string(text);
    return "Nicht definierter Fehler";
}

// Clamping covers negative codes too and keeps the index inside the 34 entries.
std::int16_t DOSCODE(int code) { return kDosCodes[static_cast<std::size_t>(code < 0 || code > 33 ? 33 : code)]; }

std::int16_t KRITCODE(int code) {
    return kCriticalCodes[static_cast<std::size_t>(code < 0 || code > 13 ? 13 : code)];
}

std::int16_t host_error_number(platform::DosErr e) {
    using platform::DosErr;
    if (platform::is_critical(e)) return KRITCODE(platform::critical_code_of(e));
    switch (e) {
        // Handled by name, because DOS's own codes for sharing and lock violations, 32 and 33,
        // mean something else as indexes of the table.
        case DosErr::SharingViolation: return DOSCODE(kDosCodeSharing);
        case DosErr::LockViolation: return DOSCODE(kDosCodeLock);
        case DosErr::DiskFull: return DOSCODE(kDosCodeShortWrite);
        default: break;
    }
    const int c = platform::code(e);
    // Code 5 gives 75, but a DOS code 20 gives 127 and not the 58 stored at index 20.
    return c <= 18 ? DOSCODE(c) : 127;
}

// The object holds nothing itself, so making a second one inside an operation erases the first
// one's number.
Guarded::Guarded() { state().number = 0; }

bool Guarded::ok(platform::DosErr e) {
    // Success leaves the number alone, so an earlier failure in the same operation stays visible.
    if (e == platform::DosErr::None) return true;
    return fail(host_error_number(e));
}

bool Guarded::ok_unrefined(platform::DosErr e) {
    using platform::DosErr;
    return ok(e == DosErr::SharingViolation || e == DosErr::LockViolation ? DosErr::AccessDenied : e);
}

// The constant false lets a caller store the number and return its failure in one statement.
bool Guarded::fail(std::int16_t number) {
    state().number = number;
    return false;
}

}  // namespace copyconv
