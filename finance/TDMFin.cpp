#include "finance/TDMFin.h"

TDMFin *DMFin = nullptr;

TDMFin::TDMFin(QObject *parent) : kv::ModuloCadastrosPlanos(parent)
{
    setObjectName(QStringLiteral("DMFin"));
    DefineCadastro({&QueryTDVNF, &UsTDVNF, &DsTDVNF, "QueryTDVNF", "tdvnf", "tdvnf_id", nullptr, "seq_tdvnf",
                    "tdvnf_descricao",
                    {{"tdvnf_id", ftInteger, 0, "ID", false},
                     {"tdvnf_descricao", ftString, 254, "Descrição", false},
                     {"tdvnf_penalidade", ftFloat, 0, "% Penalidade", false},
                     {"tdvnf_trataavaria", ftFixedChar, 1, "Trata avarias", false}}});
    DefineCadastro({&QTmex, &UsTmex, &DSTmex, "QTmex", "tme", "tmecod", nullptr, "seq_tme", "tmedes",
                    {{"tmecod", ftInteger, 0, "Código", false},
                     {"tmedes", ftString, 40, "Descrição", true},
                     {"tmettme", ftFixedChar, 1, "Utilidade", true}}});
    kv::RegistraFonteCadastro(QStringLiteral("DsTDVNF"), &DsTDVNF);
    kv::RegistraFonteCadastro(QStringLiteral("DSTmex"), &DSTmex);
    DMFin = this;
}

TDMFin::~TDMFin()
{
    kv::RetiraFonteCadastro(QStringLiteral("DsTDVNF"), &DsTDVNF);
    kv::RetiraFonteCadastro(QStringLiteral("DSTmex"), &DSTmex);
    if (DMFin == this)
        DMFin = nullptr;
}
