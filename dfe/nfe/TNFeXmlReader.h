#pragma once
// Reads the XML of an NF-e or NFC-e back into a TNFe: a bare NFe element, or
// the processed form (nfeProc, or procNFe) that wraps it with its protocol.
//
// The reader is lenient on content and strict on shape: missing elements
// read as empty values, unknown codes of most tables as the table's first
// value, and nothing is validated; but a text that is no XML, a missing
// frame element, an unknown code of a strict table or a value that is no
// date raises, and the caller drops the half-read document.
//
// Texts: the model holds plain text. The XML parser has already turned
// "&amp;" and its kin into their characters, and the writer escapes once on
// the way out, so nothing is escaped or unescaped here; a text that keeps
// its escapes would come back from the writer as "&amp;amp;".

#include "dfe/core/DecimalFixo.h"
#include "dfe/core/TRURoXmlReader.h"

#include <QDateTime>
#include <QString>

class TNFe;
class TTotal;
class TenderEmit;
class TRetirada;
class TDetCollectionItem;
class TProd;
class TComb;
class TImposto;
class TICMS;
class TgIS;
class TIBSCBS;
class TgIBSCBS;
class TgIBSUF;
class TgIBSMun;
class TgCBS;
class TgDif;
class TgDevTrib;
class TgRed;
class TgALCZFMCBS;
class TgTribRegular;
class TgTribCompraGov;
class TgIBSCBSMono;
class TgMonoPadrao;
class TgMonoReten;
class TgMonoRet;
class TgMonoDif;
class TgTransfCred;
class TgAjusteCompet;
class TgEstornoCred;
class TgCredPresOper;
class TgIBSCBSCredPres;
class TCredPresIBSZFM;
class TDFeReferenciado;
class TISTot;
class TIBSCBSTot;
class TgIBSTot;
class TgIBSUFTot;
class TgIBSMunTot;
class TgCBSTot;
class TgMono;
class TpagCollectionItem;

class TNFeXmlReader : public TRURoXmlReader
{
public:
    // The model is filled, never created or freed; not owned.
    explicit TNFeXmlReader(TNFe *ANFe);
    ~TNFeXmlReader() override;

    TNFe *NFe;
    // The layout's limit of items: a text with more is refused, not read.
    static constexpr std::size_t MaximoItens = 990;

    // Reads Arquivo into NFe. True when the whole document was read; every
    // failure raises (kv::BaseException and its descendants), leaving the
    // model partly filled. The lists that the groups only append to (items,
    // autXML, NFref, the referenced keys, defensivo) are emptied first, so a
    // second read does not mix with the first.
    bool LerXml() override;
    // The base conversion; texts stay as the parser gives them.
    QVariant ObterConteudo(const TRURoXmlNode *no, TRURoFormatoCampo Tipo) override;

    // Frame. Each group reader takes its element, or nothing when the group
    // is absent (and then leaves the model as it is).
    void LerInfNFe(const TRURoXmlNode *no);
    void LerProtNFe(const TRURoXmlNode *no);
    void LerInfNFeSupl(const TRURoXmlNode *no);
    void LerInfPAA(const TRURoXmlNode *no);

    // Identification, parties and places
    void LerIde(const TRURoXmlNode *no);
    void LerIdeNFref(const TRURoXmlNode *no);
    void LerGCompraGov(const TRURoXmlNode *no);
    void LerGPagAntecipado(const TRURoXmlNode *no);
    void LerEmit(const TRURoXmlNode *no);
    // Issuer and recipient: an absent country is Brazil.
    void LerEnderEmit(const TRURoXmlNode *no, TenderEmit &Endereco);
    void LerEnderDest(const TRURoXmlNode *no, TenderEmit &Endereco);
    void LerAvulsa(const TRURoXmlNode *no);
    // An absent dest makes the recipient a non-contributor.
    void LerDest(const TRURoXmlNode *no);
    void LerRetirada(const TRURoXmlNode *no);
    void LerEntrega(const TRURoXmlNode *no);

    // Items: numbered by position, whatever their nItem attribute says.
    void LerDet(const TRURoXmlNode *no);
    void LerDetProd(const TRURoXmlNode *no, TProd &Prod);
    void LerDetProdDI(const TRURoXmlNode *no, TProd &Prod);
    void LerDetProdDetExport(const TRURoXmlNode *no, TProd &Prod);
    void LerDetProdRastro(const TRURoXmlNode *no, TProd &Prod);
    void LerDetProdVeicProd(const TRURoXmlNode *no, TProd &Prod);
    void LerDetProdMed(const TRURoXmlNode *no, TProd &Prod);
    void LerDetProdArma(const TRURoXmlNode *no, TProd &Prod);
    void LerDetProdComb(const TRURoXmlNode *no, TComb &Comb);
    void LerDetImposto(const TRURoXmlNode *no, TImposto &Imposto);
    // One ICMS situation group, looked up under ICMS by its name.
    void LerGrupoICMS(const TRURoXmlNode *ICMS, const QString &Grupo, TICMS &Icms);
    void LerIS(const TRURoXmlNode *no, TgIS &IS);
    void LerIBSCBS(const TRURoXmlNode *no, TIBSCBS &IBSCBS);
    void LerGIBSCBS(const TRURoXmlNode *no, TgIBSCBS &g);
    void LerGIBSUF(const TRURoXmlNode *no, TgIBSUF &g);
    void LerGIBSMun(const TRURoXmlNode *no, TgIBSMun &g);
    void LerGCBS(const TRURoXmlNode *no, TgCBS &g);
    void LerGDif(const TRURoXmlNode *no, TgDif &g);
    void LerGDevTrib(const TRURoXmlNode *no, TgDevTrib &g);
    void LerGRed(const TRURoXmlNode *no, TgRed &g);
    void LerGALCZFMCBS(const TRURoXmlNode *no, TgALCZFMCBS &g);
    void LerGTribRegular(const TRURoXmlNode *no, TgTribRegular &g);
    void LerGTribCompraGov(const TRURoXmlNode *no, TgTribCompraGov &g);
    void LerGIBSCBSMono(const TRURoXmlNode *no, TgIBSCBSMono &g);
    void LerGMonoPadrao(const TRURoXmlNode *no, TgMonoPadrao &g);
    void LerGMonoReten(const TRURoXmlNode *no, TgMonoReten &g);
    void LerGMonoRet(const TRURoXmlNode *no, TgMonoRet &g);
    void LerGMonoDif(const TRURoXmlNode *no, TgMonoDif &g);
    void LerGTransfCred(const TRURoXmlNode *no, TgTransfCred &g);
    void LerGAjusteCompet(const TRURoXmlNode *no, TgAjusteCompet &g);
    void LerGEstornoCred(const TRURoXmlNode *no, TgEstornoCred &g);
    void LerGCredPresOper(const TRURoXmlNode *no, TgCredPresOper &g);
    void LerGIBSCredPres(const TRURoXmlNode *no, TgIBSCBSCredPres &g);
    void LerGCBSCredPres(const TRURoXmlNode *no, TgIBSCBSCredPres &g);
    void LerGCredPresIBSZFM(const TRURoXmlNode *no, TCredPresIBSZFM &g);
    void LerDetObsItem(const TRURoXmlNode *no, TDetCollectionItem &Item);
    void LerDFeReferenciado(const TRURoXmlNode *no, TDFeReferenciado &Ref);

    // Totals to the closing groups
    void LerTotal(const TRURoXmlNode *no);
    void LerISTot(const TRURoXmlNode *no, TISTot &t);
    void LerIBSCBSTot(const TRURoXmlNode *no, TIBSCBSTot &t);
    void LerIBSCBSTotGIBS(const TRURoXmlNode *no, TgIBSTot &t);
    void LerIBSCBSTotGIBSUF(const TRURoXmlNode *no, TgIBSUFTot &t);
    void LerIBSCBSTotGIBSMun(const TRURoXmlNode *no, TgIBSMunTot &t);
    void LerIBSCBSTotGCBS(const TRURoXmlNode *no, TgCBSTot &t);
    void LerIBSCBSTotGMono(const TRURoXmlNode *no, TgMono &t);
    void LerIBSCBSTotGEstornoCred(const TRURoXmlNode *no, TgEstornoCred &t);
    void LerTransp(const TRURoXmlNode *no);
    void LerTranspVol(const TRURoXmlNode *no);
    // Given infNFe itself: billing and the payments of each layout.
    void LerCobrPag(const TRURoXmlNode *infNFe);
    void LerInfIntermed(const TRURoXmlNode *no);
    void LerInfAdic(const TRURoXmlNode *no);
    void LerExporta(const TRURoXmlNode *no);
    void LerCompra(const TRURoXmlNode *no);
    void LerCana(const TRURoXmlNode *no);
    void LerInfRespTec(const TRURoXmlNode *no);
    void LerAgropecuario(const TRURoXmlNode *no);

private:
    // The child of that full name, or nothing (also under nothing).
    static const TRURoXmlNode *Filho(const TRURoXmlNode *no, const char *nome);
    static const TRURoXmlNode *FilhoLocal(const TRURoXmlNode *no, const char *nome);
    // The child's value by kind; a missing child gives the empty value.
    QString Texto(const TRURoXmlNode *no, const char *nome);
    int Inteiro(const TRURoXmlNode *no, const char *nome);
    double Real(const TRURoXmlNode *no, const char *nome);
    // Raises kv::EConvertError for a value the fixed-point amount cannot hold.
    kv::DecimalFixo Decimal(const TRURoXmlNode *no, const char *nome);
    QDateTime Data(const TRURoXmlNode *no, const char *nome);
    QDateTime DataHora(const TRURoXmlNode *no, const char *nome);
    // A "YYYY-MM" month as its first day; raises for a text that is no month
    // (an absent element included).
    QDateTime Mes(const TRURoXmlNode *no, const char *nome);
    // A table converter that flags unknown codes: the flag is ignored, so an
    // unknown code is the table's first value.
    template <typename E>
    E Codigo(const TRURoXmlNode *no, const char *nome, E (*conversor)(bool &, const QString &))
    {
        bool ok = false;
        return conversor(ok, Texto(no, nome));
    }
    bool VersaoMinima(double Versao) const;
    void LerLocal(const TRURoXmlNode *no, TRetirada &Local);
    void LerPagamento(const TRURoXmlNode *no, TpagCollectionItem &Pagamento);
    void LerGrupoIBSCBSCredPres(const TRURoXmlNode *no, TgIBSCBSCredPres &g);
};
