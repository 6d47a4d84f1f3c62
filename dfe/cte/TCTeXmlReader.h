#pragma once
// Reads the XML of a freight document into a TCTe: a CT-e, CT-e OS, GTV-e
// or simplified CT-e, bare ("CTe", "CTeOS", "GTVe", "CTeSimp") or in its
// processed form ("cteProc", "cteOSProc", "GTVeProc", "cteSimpProc"), whose
// protocol is read first.
//
// How a group is read, everywhere:
// - an absent group leaves its destination as it is; a present one assigns
//   every field, an absent child giving the empty value of its kind (the
//   empty text, 0, no date);
// - children are found by their local name, except those the layout's own
//   readers look up by their whole name (pgtoVinc, the IBS/CBS tree, the
//   signature's values ...), where a prefixed element is not the element;
// - a list is emptied when the element that holds its items is read, and
//   keeps its items while that element is absent; only pgtoVinc.pgto grows
//   with each reading;
// - codes of the paired-list tables never fail (an unknown one is the
//   table's first value); the raising converters raise ERURoException with
//   their "Valor string inválido para <type>: <text>", an absent element
//   giving the empty text; strict integers raise kv::EConvertError.
// Nothing is emptied before reading and nothing is rolled back after an
// exception: the caller drops a document whose reading failed.
//
// Texts: the model holds plain text. The parser has already turned "&amp;"
// and its kin into their characters and the writer escapes once on the way
// out, so nothing is escaped or unescaped here.
//
// Received XML is untrusted: the text goes through the core's parser (no
// document type declaration, so no entity; bounded size and nesting), and
// every failure is an exception with a message. Each group's children are
// gathered in one walk, so a document is read in time proportional to its
// size however many documents it lists.

#include "dfe/core/DecimalFixo.h"
#include "dfe/core/TRURoXmlReader.h"
#include "dfe/cte/ConteudoCTe.h"

#include <QDateTime>
#include <QString>

class TSignature;

namespace cte {

class FilhosXml;
class TCTe;
class TIde;
class TCompl;
class TEndereco;
class TProcCTe;

class TCTeXmlReader : public TRURoXmlReader
{
public:
    // The document is filled, never created or freed; not owned.
    explicit TCTeXmlReader(TCTe *ACTe);
    ~TCTeXmlReader() override;

    TCTe *CTe;

    // Reads Arquivo into CTe and returns true; every failure raises
    // (kv::BaseException and its descendants), leaving what was read so far.
    bool LerXml() override;

private:
    // ---- frame, identification, complement, parties and the root's other groups
    // True when it read a protocol (an infProt).
    bool LerProtCTe(const TRURoXmlNode *no, TProcCTe &p);
    void LerCorpo(const FilhosXml &infCte);
    void LerIde(const TRURoXmlNode *no, TIde &ide);
    void LerCompl(const TRURoXmlNode *no, TCompl &c);
    void LerEntrega(const TRURoXmlNode *no, TCompl &c);
    void LerEmit(const TRURoXmlNode *no);
    // What every party and taker has: its document, IE, name, telephone,
    // e-mail and address, with xFant and ISUF where the group has them.
    template <typename Parte>
    void LerParte(const TRURoXmlNode *no, Parte &p, const char *endereco, TEndereco Parte::*ender);
    void LerToma(const TRURoXmlNode *no);
    // The address groups: the street part all share, then the country
    // (TEndereco) or the telephone (TEnderEmit); the railway's has neither.
    template <typename Endereco>
    void LerEndereco(const TRURoXmlNode *no, Endereco &e);
    void LerAutXML(const FilhosXml &infCte);
    void LerInfRespTec(const TRURoXmlNode *no);
    void LerPgtoVinc(const TRURoXmlNode *no);
    void LerInfCTeSupl(const TRURoXmlNode *no);
    void LerSignature(const TRURoXmlNode *no, TSignature &s);

    // ---- values and taxes
    void LerVPrest(const TRURoXmlNode *no, TVPrest &v);
    void LerComp(const FilhosXml &pai, TCompCollection &Comp);
    void LerImp(const TRURoXmlNode *no, TImp &imp);
    void LerICMS(const TRURoXmlNode *no, TICMS &icms);
    void LerIBSCBS(const TRURoXmlNode *no, TIBSCBS &t);
    void LerGIBSCBS(const TRURoXmlNode *no, TgIBSCBS &g);
    void LerGDif(const TRURoXmlNode *no, TgDif &g);
    void LerGDevTrib(const TRURoXmlNode *no, TgDevTrib &g, bool comPercentual);
    void LerGRed(const TRURoXmlNode *no, TgRed &g);
    void LerGCBS(const TRURoXmlNode *no, TgCBSValores &g);

    // ---- normal content, complement and annulment
    void LerInfCTeNorm(const TRURoXmlNode *no, TInfCTeNorm &n);
    void LerInfCarga(const TRURoXmlNode *no, TInfCarga &c);
    void LerInfDoc(const TRURoXmlNode *no, TInfDoc &d);
    // The "infNFe" children of `pai` into the list.
    void LerInfNFe(const FilhosXml &pai, TInfNFeCollection &infNFe);
    // The transport and cargo units of a related document's element.
    void LerUnidades(const FilhosXml &documento, TinfUnidTranspCollection &transp, TinfUnidCargaCollection &carga);
    void LerUnidCarga(const TRURoXmlNode *no, TinfUnidCargaCollection &carga);
    void LerDocAnt(const TRURoXmlNode *no, TInfCTeNorm &n);
    void LerCobr(const TRURoXmlNode *no, TCobr &c);
    void LerInfCteSub(const TRURoXmlNode *no, TInfCteSub &s);
    void LerInfCteComp(const FilhosXml &infCte);
    void LerInfCteAnu(const TRURoXmlNode *no);

    // ---- modal groups
    void LerRodo(const TRURoXmlNode *no, TRodo &r);
    void LerRodoOS(const TRURoXmlNode *no, TRodoOS &r);
    void LerAereo(const TRURoXmlNode *no, TAereo &a);
    void LerAquav(const TRURoXmlNode *no, TAquav &a);
    void LerFerrov(const TRURoXmlNode *no, TFerrov &f);
    void LerDuto(const TRURoXmlNode *no, TDuto &d);
    void LerMultimodal(const TRURoXmlNode *no, TMultimodal &m);

    // ---- GTV-e and simplified CT-e
    void LerDetGTV(const TRURoXmlNode *no);
    void LerDet(const FilhosXml &infCte);
    void LerInfModalSimp(const TRURoXmlNode *no);
    void LerTotal(const TRURoXmlNode *no);

    // ---- values of one element (nothing gives the empty value)
    QString Texto(const TRURoXmlNode *no);
    int Inteiro(const TRURoXmlNode *no);
    // The text as a whole number, raising kv::EConvertError for anything
    // else (an empty or absent element included).
    int InteiroEstrito(const TRURoXmlNode *no);
    // Raises kv::EConvertError for a value the amount cannot hold.
    kv::DecimalFixo Decimal(const TRURoXmlNode *no);
    double Real(const TRURoXmlNode *no);
    QDateTime Data(const TRURoXmlNode *no);
    QDateTime DataHora(const TRURoXmlNode *no);
    // A time of day on the zero date; no date-time for an empty text.
    QDateTime Hora(const TRURoXmlNode *no);
    // A paired-list code: the flag is ignored, so an unknown code is the
    // table's first value.
    template <typename E>
    E Codigo(const TRURoXmlNode *no, E (*conversor)(bool &, const QString &))
    {
        bool ok = false;
        return conversor(ok, Texto(no));
    }
    // A raising converter; the empty text when the element is absent.
    template <typename E>
    E Codigo(const TRURoXmlNode *no, E (*conversor)(const QString &))
    {
        return conversor(Texto(no));
    }
    // A raising converter called only for a text that is not empty.
    template <typename E>
    void CodigoSePresente(const TRURoXmlNode *no, E (*conversor)(const QString &), E &destino)
    {
        const QString t = Texto(no);
        if (!t.isEmpty())
            destino = conversor(t);
    }
};

} // namespace cte
