#pragma once
// The value of the service (vPrest) and its taxes (imp): the seven forms of
// the ICMS, the ICMS shared with the destination state, the federal taxes
// and the IBS/CBS groups of the consumption-tax reform. Conventions as in
// ParticipantesCTe.h; the IBS/CBS values are double, as the layout's
// consumers expect.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/DecimalFixo.h"
#include "dfe/core/ListaPropria.h"

#include <QString>

namespace cte {

// A component of the price; also the Comp of the simplified CT-e's det.
class TCompCollectionItem
{
public:
    QString xNome;
    kv::DecimalFixo vComp;
};
using TCompCollection = kv::ListaPropria<TCompCollectionItem>;

class TVPrest
{
public:
    kv::DecimalFixo vTPrest;
    kv::DecimalFixo vRec;
    TCompCollection Comp;
};

// ---------------------------------------------------------------- ICMS

class TCST00
{
public:
    TCSTIcms CST{};
    kv::DecimalFixo vBC;
    kv::DecimalFixo pICMS;
    kv::DecimalFixo vICMS;
};

class TCST20
{
public:
    TCSTIcms CST{};
    kv::DecimalFixo pRedBC;
    kv::DecimalFixo vBC;
    kv::DecimalFixo pICMS;
    kv::DecimalFixo vICMS;
    double vICMSDeson = 0;
    QString cBenef;
};

// CST 40, 41 and 51.
class TCST45
{
public:
    TCSTIcms CST{};
    double vICMSDeson = 0;
    QString cBenef;
};

class TCST60
{
public:
    TCSTIcms CST{};
    kv::DecimalFixo vBCSTRet;
    kv::DecimalFixo vICMSSTRet;
    kv::DecimalFixo pICMSSTRet;
    kv::DecimalFixo vCred;
    double vICMSDeson = 0;
    QString cBenef;
};

class TCST90
{
public:
    TCSTIcms CST{};
    kv::DecimalFixo pRedBC;
    kv::DecimalFixo vBC;
    kv::DecimalFixo pICMS;
    kv::DecimalFixo vICMS;
    kv::DecimalFixo vCred;
    double vICMSDeson = 0;
    QString cBenef;
};

// ICMS due to another state.
class TICMSOutraUF
{
public:
    TCSTIcms CST{};
    kv::DecimalFixo pRedBCOutraUF;
    kv::DecimalFixo vBCOutraUF;
    kv::DecimalFixo pICMSOutraUF;
    kv::DecimalFixo vICMSOutraUF;
    double vICMSDeson = 0;
    QString cBenef;
};

// Simples Nacional; the XML carries CST "90" in this form whatever CST holds.
class TICMSSN
{
public:
    TCSTIcms CST{};
    int indSN = 0;
};

// All seven forms are always there; SituTrib says which one the document
// uses: cst00 ICMS00, cst20 ICMS20, cst40/cst41/cst51 ICMS45, cst60 ICMS60,
// cst90 ICMS90, cst91 ICMSOutraUF, cstICMSSN ICMSSN; any other value none.
class TICMS
{
public:
    TCSTIcms SituTrib{};
    TCST00 ICMS00;
    TCST20 ICMS20;
    TCST45 ICMS45;
    TCST60 ICMS60;
    TCST90 ICMS90;
    TICMSOutraUF ICMSOutraUF;
    TICMSSN ICMSSN;
};

class TICMSUFFim
{
public:
    kv::DecimalFixo vBCUFFim;
    kv::DecimalFixo pFCPUFFim;
    kv::DecimalFixo pICMSUFFim;
    kv::DecimalFixo pICMSInter;
    // Held, never written to the XML.
    kv::DecimalFixo pICMSInterPart;
    kv::DecimalFixo vFCPUFFim;
    kv::DecimalFixo vICMSUFFim;
    kv::DecimalFixo vICMSUFIni;
};

class TinfTribFed
{
public:
    kv::DecimalFixo vPIS;
    kv::DecimalFixo vCOFINS;
    kv::DecimalFixo vIR;
    kv::DecimalFixo vINSS;
    kv::DecimalFixo vCSLL;
};

// ---------------------------------------------------------------- IBS and CBS

class TgDif
{
public:
    double pDif = 0;
    double vDif = 0;
};

// vDevTrib before pDevTrib, as the layout has them.
class TgDevTrib
{
public:
    double vDevTrib = 0;
    double pDevTrib = 0;
};

class TgRed
{
public:
    double pRedAliq = 0;
    double pAliqEfet = 0;
};

class TgIBSUFValores
{
public:
    double pIBSUF = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSUF = 0;
};

class TgIBSMunValores
{
public:
    double pIBSMun = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSMun = 0;
};

class TgALCZFMCBS
{
public:
    QString nProcSuframa;
    double pAliqEfetRegCBS = 0;
    TtpALCZFMCBS tpALCZFMCBS{};
    double vTribRegCBS = 0;
};

class TgCBSValores
{
public:
    double pCBS = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vCBS = 0;
    TgALCZFMCBS gALCZFMCBS;
};

class TgTribRegular
{
public:
    TCSTIBSCBS CSTReg{};
    QString cClassTribReg;
    double pAliqEfetRegIBSUF = 0;
    double vTribRegIBSUF = 0;
    double pAliqEfetRegIBSMun = 0;
    double vTribRegIBSMun = 0;
    double pAliqEfetRegCBS = 0;
    double vTribRegCBS = 0;
};

class TgTribCompraGov
{
public:
    double pAliqIBSUF = 0;
    double vTribIBSUF = 0;
    double pAliqIBSMun = 0;
    double vTribIBSMun = 0;
    double pAliqCBS = 0;
    double vTribCBS = 0;
};

class TgIBSCBS
{
public:
    double vBC = 0;
    double vIBS = 0;
    TgIBSUFValores gIBSUF;
    TgIBSMunValores gIBSMun;
    TgCBSValores gCBS;
    TgTribRegular gTribRegular;
    TgTribCompraGov gTribCompraGov;
};

class TgEstornoCred
{
public:
    double vIBSEstCred = 0;
    double vCBSEstCred = 0;
};

class TIBSCBS
{
public:
    TCSTIBSCBS CST{};
    QString cClassTrib;
    TIndicadorEx indDoacao{};
    TgIBSCBS gIBSCBS;
    TgEstornoCred gEstornoCred;
};

class TImp
{
public:
    TICMS ICMS;
    kv::DecimalFixo vTotTrib;
    QString infAdFisco;
    TICMSUFFim ICMSUFFim;
    TinfTribFed infTribFed;
    TIBSCBS IBSCBS;
    // The simplified CT-e writes it in total.
    double vTotDFe = 0;
};

} // namespace cte
