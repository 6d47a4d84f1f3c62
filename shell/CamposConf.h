#pragma once
// The configuration columns that the configuration screen binds to plain
// controls, in the tabs and groups where it shows them.

namespace kv {

struct CampoConf {
    const char *aba;
    const char *grupo;  // empty: straight on the tab
    const char *coluna;
    const char *rotulo;
    char tipo;  // 'C' check box ("S"/"N"), 'V' one of fixed values, 'E' edit
    // For 'V': "stored=shown" pairs separated by "|".
    const char *valores;
};

extern const CampoConf kCamposConf[];
extern const int kTotalCamposConf;

} // namespace kv
