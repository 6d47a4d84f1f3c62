#pragma once
// A fiscal operation (a row of opnf) as the order model, the invoice
// cancellation and the checks before an invoice is altered read it: as an
// object the caller owns, or as a record of fixed widths; and the operation
// type code of an ordinal of the ordered list of type codes.

#include <QString>

#include <memory>

// Texts are trimmed; each flag is true when its column holds "S". An
// operation code without a row gives empty texts, false flags and zeros.
class TipoOpnf
{
public:
    // The operation read from the database; the caller owns it.
    static std::unique_ptr<TipoOpnf> CriaTipoOpnf(int codigo);

    QString Status;          // opnfsta: "G", "C" or "GC"
    QString TipoOperacao;    // opnftopnfcod
    QString Especie;         // opnfesp
    QString Rateio;          // opnftrat
    QString Natureza;        // opnfnat: "E" or "S"
    QString TipoEmissao;     // opnftipoemissaonf: "P" or "T"
    bool GeraConta = false;          // opnfcpr
    bool UsaGT = false;              // opnfgt
    bool UsaCFOP = false;            // opnfcfop
    bool ConsistePedido = false;     // opnfcped
    bool CalculaCusto = false;       // opnfcv
    bool UsaPisCofins = false;       // opnfpiscofins
    int Codigo = 0;
    int Conta = 0;                   // opnf_conta_id
    int CentroCusto = 0;             // opnf_cc_id
    int GTEstadual = 0;              // opnfgtcode
    int GTInterestadual = 0;         // opnfgtcodi
    int CFOPEstadual = 0;            // opnfcfopcode
    int CFOPInterestadual = 0;       // opnfcfopcodi
    int CFOPInterestadualNaoContribuinte = 0;  // opnfcfopcodincontricms
};

// The same operation in fields of fixed width: a longer value is cut to its
// field's width (a species "NFCE" is kept as "NF").
struct TRegistroOperacao {
    static constexpr int LarguraStatus = 2;
    static constexpr int LarguraTipo = 2;
    static constexpr int LarguraEspecie = 2;
    static constexpr int LarguraRateio = 2;
    static constexpr int LarguraNatureza = 2;
    static constexpr int LarguraTipoEmissao = 1;

    QString Status;
    QString TipoOperacao;
    QString Especie;
    QString Rateio;
    QString Natureza;
    QString TipoEmissao;
    bool GeraConta = false;
    bool UsaGT = false;
    bool UsaCFOP = false;
    bool ConsistePedido = false;
    bool CalculaCusto = false;
    bool UsaPisCofins = false;
    qint32 Codigo = 0;
    qint32 Conta = 0;
    qint32 CentroCusto = 0;
    qint32 GTEstadual = 0;
    qint32 GTInterestadual = 0;
    qint32 CFOPEstadual = 0;
    qint32 CFOPInterestadual = 0;
    qint32 CFOPInterestadualNaoContribuinte = 0;
};

// Fills the record with the operation of the code (a code without a row
// leaves empty fields and zeros).
void CarregaRegistroOperacao(int codigo, TRegistroOperacao &registro);

// The operation type code of an ordinal of the ordered list ("BO" is 0,
// "CF" 10, "IC" 25); an ordinal above 25 gives "".
QString TipoOpnfParaTexto(quint8 ordinal);
