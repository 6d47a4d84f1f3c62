/*
 * Keeps the header (nf) and item (nfi) datasets of a manifest invoice with cached updates, and
 * computes the ICMS of one item. The header's new-record handler fills fixed defaults. Before the
 * header is posted, it refuses a key already in use, zeroes the totals and rebuilds them from each
 * item with the product's tax group, also writing the number, series and ICMS into items with
 * pending changes. After the post, it applies the header, the "IM" history row and the items in
 * one transaction, and commits the caches only after the transaction is confirmed. Scrolling the
 * header reopens the items and reports the customer through the screen's hooks.
 */
#include "invoicing/maintenance/TDMNotaManifesto.h"

#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/StatusNotaFiscal.h"
#include "core/TControleTransacao.h"
#include "invoicing/run/CamposFaturamento.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

// The constructor sets this pointer; the destructor clears it only if it still points at that
// instance.
TDMNotaManifesto *DMNotaManifesto = nullptr;

namespace kv {

IcmsManifesto CalculaIcmsManifesto(const GrupoManifesto &grupo, const Decimal &total, const Decimal &quantidade)
{
    IcmsManifesto r;
    const Decimal cem(100);
    const bool aliquota = grupo.aliquota > Decimal();
    if (grupo.isento) {
        r.isento = total;
        return r;
    }
    Decimal base;
    if (grupo.percReducao > Decimal())
        base = grupo.percReducao.divide(cem).multiply(total);
    else if (grupo.pauta > Decimal())
        base = grupo.pauta.multiply(quantidade);
    else
        base = total;
    if (!aliquota) {
        r.outros = total;
        return r;
    }
    // The base in cents, then the ICMS in cents from that base, each
    // rounded once by the program's rule (halves to even).
    r.base = base.round(2, Rounding::HalfEven);
    r.aliquota = grupo.aliquota;
    // The rate is applied to the already-rounded base. For example, 17% of 10.05 is 1.7085, which
    // becomes 1.71.
    r.icms = grupo.aliquota.multiply(r.base).divide(cem, 2, Rounding::HalfEven);
    // Only the reduced base leaves the rest of the value as "other".
    if (grupo.percReducao > Decimal())
        r.outros = total - r.base;
    return r;
}

} // namespace kv

namespace {

using kv::Decimal;

// Header columns handed to prepara, with the table name and the four key fields number, series,
// company and partner.
const QStringList colunasNFMF{
    "nfempparcod", "nfparcod", "nfnum",     "nfserie",   "nfsta",       "nfdemi",      "nfdsai",     "nfdlan",
    "nfhlan",      "nfopnfcod", "nfvc",     "nfbcicms",  "nfvicms",     "nfbcicmssub", "nfvicmssub", "nfvp",
    "nfvf",        "nfvs",     "nfvodesp",  "nfvipi",    "nfvisento",   "nfvoutros",   "nftf",       "nfpesob",
    "nfpesol",     "nfvol",    "nffunparcod", "nfqtdediasp", "nfvodesc", "nfopnfesp",  "nfpvcarcod", "nfobs"};

// Item columns; an item's key adds the product's pp and product codes to the header key.
const QStringList colunasNFIMF{
    "nfinfempparcod", "nfinfparcod",    "nfinfnum",      "nfinfserie",      "nfippcod",        "nfipprocod",
    "nfiqtde",        "nfivt",          "nfivbcicms",    "nfialiqicms",     "nfivbcicmsret",   "nfivret",
    "nfivisento",     "nfivoutros",     "nfivipi",       "nfigtcst",        "nfigtcfopcod",    "nfipuvessegcod",
    "nfipuveun",      "nfipuvemult",    "nficre",        "nfipvcme",        "nfipvcmf",        "nfipvccb",
    "nfipvcfi",       "nfivv",          "nfipcrceperccom", "nfipcrcepercdesc", "nfipcrcepercded"};

// Totals the header recomputes from its items.
const char *const totais[] = {"nfvc", "nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp", "nfvf",
                              "nfvs", "nfvodesp", "nfvipi", "nfvisento", "nfvoutros", "nfpesob", "nfpesol",
                              "nfvol"};

using tdmfaturamento::campo;
using tdmfaturamento::dec;
using tdmfaturamento::poeD;
using tdmfaturamento::prepara;
using tdmfaturamento::soma;

// Converts one column of a RetornaValor row, starting from a default Decimal that fromVariant then
// fills.
Decimal decimalDe(const QVariant &v)
{
    Decimal d;
    Decimal::fromVariant(v, &d);
    return d;
}

// QVariantList::value gives an empty QVariant for an index past the end, so a group with no row
// reads as not exempt; isento is set only by an exact "S".
kv::GrupoManifesto leGrupo(int grupo)
{
    kv::GrupoManifesto g;
    const QVariantList linha =
        RetornaValor(QStringLiteral("Select gtisento,gtpercrbcicms,gtpauta,gtaliqicms from gt where gtcod=:0"), grupo)
            .toList();
    g.isento = linha.value(0).toString().trimmed() == QLatin1String("S");
    g.percReducao = decimalDe(linha.value(1));
    g.pauta = decimalDe(linha.value(2));
    g.aliquota = decimalDe(linha.value(3));
    return g;
}

// SQLSTATE 23505 is a unique-key violation. Only a violation whose message names nf_natural_key is
// treated as a number already saved.
bool violacaoChaveNota(const EDBEngineError &e)
{
    return e.SqlState() == QLatin1String("23505") && e.Message().contains(QLatin1String("nf_natural_key"));
}

// The same text is used by the check before the post and by the key violation during the apply.
const QString kNotaCadastrada = QStringLiteral("Nota já cadastrada.");

} // namespace

TDMNotaManifesto::TDMNotaManifesto(QObject *dono) : QObject(dono)
{
    // Both SQL texts take their parameters in the order number, series, company, partner; AbreNota
    // and QueryNFMFAfterScroll fill them by position.
    prepara(QueryNFMF, USNFMF, DSNFMF, "QueryNFMF",
            QStringLiteral("select * from nf where nfnum = :0 and nfserie = :1 and nfempparcod = :2 and nfparcod = :3"),
            "nf", colunasNFMF, {"nfempparcod", "nfparcod", "nfnum", "nfserie"});
    prepara(QueryNFIMF, USNFIMF, DSNFIMF, "QueryNFIMF",
            QStringLiteral("select * from nfi where (nfinfnum=:0) and (nfinfserie=:1) and (nfinfempparcod=:2) and "
                           "(nfinfparcod=:3)"),
            "nfi", colunasNFIMF,
            {"nfinfempparcod", "nfinfparcod", "nfinfnum", "nfinfserie", "nfippcod", "nfipprocod"});
    // Calculated text fields, 40 wide, filled per row by QueryNFIMFCalcFields.
    QueryNFIMF.AddField(QStringLiteral("ProDes"), ftString, fkCalculated, 40);
    QueryNFIMF.AddField(QStringLiteral("ProUn"), ftString, fkCalculated, 40);

    QueryNFMF.OnNewRecord = [this](TDataSet *ds) { QueryNFMFNewRecord(ds); };
    QueryNFMF.BeforePost = [this](TDataSet *ds) { QueryNFMFBeforePost(ds); };
    QueryNFMF.AfterPost = [this](TDataSet *ds) { QueryNFMFAfterPost(ds); };
    QueryNFMF.AfterScroll = [this](TDataSet *ds) { QueryNFMFAfterScroll(ds); };
    DSNFMF.OnStateChange = [this](TDataSource *fonte) { DSNFMFStateChange(fonte); };
    QueryNFIMF.OnNewRecord = [this](TDataSet *ds) { QueryNFIMFNewRecord(ds); };
    QueryNFIMF.OnCalcFields = [this](TDataSet *ds) { QueryNFIMFCalcFields(ds); };
    // The global pointer is set last, once every handler is wired.
    DMNotaManifesto = this;
}

TDMNotaManifesto::~TDMNotaManifesto()
{
    if (DMNotaManifesto == this)
        DMNotaManifesto = nullptr;
}

// The same four values fill both queries by parameter position. Opening the header fires its
// scroll handler, which reopens the items when MostraCliente is set; otherwise the items are
// opened here.
void TDMNotaManifesto::AbreNota(int numero, const QString &serie, int empresa, int parceiro)
{
    const QVariantList chave{numero, serie, empresa, parceiro};
    for (TQuery *q : {&QueryNFMF, &QueryNFIMF}) {
        q->Close();
        q->SetDatabase(vuzov);
        for (int i = 0; i < q->ParamCount(); ++i)
            q->Params[i].SetValue(chave.value(i));
    }
    QueryNFMF.Open();
    if (!QueryNFIMF.Active())
        QueryNFIMF.Open();
}

// The items are closed before the header. A row in edit or insert is cancelled first, then the
// cached changes are dropped.
void TDMNotaManifesto::Fecha()
{
    for (TQuery *q : {&QueryNFIMF, &QueryNFMF}) {
        if (!q->Active())
            continue;
        if (q->State() == dsEdit || q->State() == dsInsert)
            q->Cancel();
        q->CancelUpdates();
        q->Close();
    }
}

// Defaults for a new manifest: server date, and server time truncated to seconds; series "3"; the
// session's company and user; operation 212; status "IM"; nftf "C".
void TDMNotaManifesto::QueryNFMFNewRecord(TDataSet *DataSet)
{
    const QDateTime agora = DataHoraServidor();
    campo(DataSet, "nfdlan")->SetValue(agora);
    campo(DataSet, "nfhlan")->SetValue(QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    campo(DataSet, "nfserie")->SetValue(QStringLiteral("3"));
    campo(DataSet, "nfempparcod")->SetValue(CodigoEmpresa);
    campo(DataSet, "nffunparcod")->SetValue(CodigoUsuario);
    campo(DataSet, "nfopnfcod")->SetValue(212);
    campo(DataSet, "nfsta")->SetValue(QStringLiteral("IM"));
    campo(DataSet, "nftf")->SetValue(QStringLiteral("C"));
}

// An item takes the company and partner of the current header; its number and series are written
// when the header is posted.
void TDMNotaManifesto::QueryNFIMFNewRecord(TDataSet *DataSet)
{
    campo(DataSet, "nfinfempparcod")->SetValue(campo(&QueryNFMF, "nfempparcod")->Value());
    campo(DataSet, "nfinfparcod")->SetValue(campo(&QueryNFMF, "nfparcod")->Value());
}

void TDMNotaManifesto::QueryNFMFBeforePost(TDataSet *DataSet)
{
    const int numero = campo(DataSet, "nfnum")->AsInteger();
    const QString serie = campo(DataSet, "nfserie")->AsString().trimmed();
    const int parceiro = campo(DataSet, "nfparcod")->AsInteger();
    const int empresa = campo(DataSet, "nfempparcod")->AsInteger();
    // A new header whose save failed is edited again as a pending insert.
    m_inserindo = DataSet->State() == dsInsert || DataSet->UpdateStatus() == usInserted;
    // Only new headers are checked. Abort stops the post without a further message once the
    // duplicate message has been shown.
    if (m_inserindo
        && ExisteRegistro(QStringLiteral("Select nfnum from nf where nfnum=:0 and nfserie=:1 and nfparcod=:2 and "
                                         "nfempparcod=:3 limit 1"),
                          QVariantList{numero, serie, parceiro, empresa})) {
        Mensagem(kNotaCadastrada, 4);
        Abort();
    }
    // With the item dataset closed, the header is posted with every total at zero.
    for (const char *c : totais)
        poeD(DataSet, c, Decimal());
    if (!QueryNFIMF.Active())
        return;

    // Items with pending changes take the header's number and their ICMS;
    // a header posted alone keeps the totals of its stored items.
    const bool gravaItens = QueryNFIMF.UpdatesPending();
    // With no hook, or a false answer, the within-state group column estgtcode is used; an
    // interstate sale uses estgtcodi.
    const bool inter = Interestadual && Interestadual();
    const QString sqlGrupo = inter ? QStringLiteral("Select estgtcodi from est where estprocod = :0 and estempparcod = :1")
                                   : QStringLiteral("Select estgtcode from est where estprocod = :0 and estempparcod = :1");
    // Only the last group read is kept, and -1 makes the first item always read. Items of groups
    // A, B, A therefore read the group three times.
    int grupoAberto = -1;
    kv::GrupoManifesto grupo;
    for (QueryNFIMF.First(); !QueryNFIMF.Eof(); QueryNFIMF.Next()) {
        const int produto = campo(&QueryNFIMF, "nfipprocod")->AsInteger();
        const int codigoGrupo = RetornaValor(sqlGrupo, QVariantList{produto, empresa}).toInt();
        if (codigoGrupo != grupoAberto) {
            grupo = leGrupo(codigoGrupo);
            grupoAberto = codigoGrupo;
        }
        const Decimal total = dec(&QueryNFIMF, "nfivt");
        const kv::IcmsManifesto icms = kv::CalculaIcmsManifesto(grupo, total, dec(&QueryNFIMF, "nfiqtde"));
        soma(DataSet, "nfbcicms", icms.base);
        soma(DataSet, "nfvicms", icms.icms);
        soma(DataSet, "nfvisento", icms.isento);
        soma(DataSet, "nfvoutros", icms.outros);
        // Each pending item is edited and posted into the cache. The exempt, other, base and rate
        // fields are written only when positive, so a zero result keeps whatever the item already
        // had; the CST is always rewritten from the group.
        if (gravaItens) {
            QueryNFIMF.Edit();
            campo(&QueryNFIMF, "nfinfnum")->SetValue(numero);
            campo(&QueryNFIMF, "nfinfserie")->SetValue(serie);
            if (icms.isento > Decimal())
                poeD(&QueryNFIMF, "nfivisento", icms.isento);
            if (icms.outros > Decimal())
                poeD(&QueryNFIMF, "nfivoutros", icms.outros);
            if (icms.aliquota > Decimal()) {
                poeD(&QueryNFIMF, "nfivbcicms", icms.base);
                poeD(&QueryNFIMF, "nfialiqicms", icms.aliquota);
            }
            campo(&QueryNFIMF, "nfigtcst")->SetValue(
                RetornaValor(QStringLiteral("Select gtcst from gt where gtcod=:0"), codigoGrupo));
            QueryNFIMF.Post();
        }
        soma(DataSet, "nfvp", total);
        // The packaging's weights and volumes count once per item line.
        const QVariantList emb =
            RetornaValor(QStringLiteral("Select uvepesob,uvepesol,uvevol from uve where uveestprocod=:0 and "
                                        "uvessegcod=:1 and uveestempparcod=:2"),
                         QVariantList{produto, campo(&QueryNFIMF, "nfipuvessegcod")->AsInteger(),
                                      campo(&QueryNFIMF, "nfinfempparcod")->AsInteger()})
                .toList();
        // A missing packaging row adds empty Decimals.
        soma(DataSet, "nfpesob", decimalDe(emb.value(0)));
        soma(DataSet, "nfpesol", decimalDe(emb.value(1)));
        soma(DataSet, "nfvol", decimalDe(emb.value(2)));
    }
    // nfvp comes from the loop. nfvipi, nfvf, nfvs, nfvodesp and nfvicmssub were zeroed above and
    // are not summed by the loop, and nfvodesc is not zeroed, so it keeps its value. For example,
    // items totalling 500 with a discount of 20 give 480.
    poeD(DataSet, "nfvc",
         dec(DataSet, "nfvp") + dec(DataSet, "nfvipi") + dec(DataSet, "nfvf") + dec(DataSet, "nfvs")
             + dec(DataSet, "nfvodesp") + dec(DataSet, "nfvicmssub") - dec(DataSet, "nfvodesc"));
}

void TDMNotaManifesto::QueryNFMFAfterPost(TDataSet *DataSet)
{
    // Captured before the apply, in the order of the insert's parameters :0 to :4.
    const QVariantList chave{campo(DataSet, "nfempparcod")->AsInteger(), campo(DataSet, "nfparcod")->AsInteger(),
                             campo(DataSet, "nfnum")->AsInteger(), campo(DataSet, "nfserie")->AsString().trimmed(),
                             campo(DataSet, "nffunparcod")->Value()};
    // Read before the header's apply, so the items are applied only if they had pending changes at
    // that point.
    const bool itens = QueryNFIMF.Active() && QueryNFIMF.UpdatesPending();
    TControleTransacao::IniciarTransacao(this);
    try {
        // The header is applied first; the "IM" history row follows only for a new header; the
        // pending items come last.
        QueryNFMF.ApplyUpdates();
        // A manifest is born printed; a later change of it is no new print.
        if (m_inserindo)
            ExecutaSQL(QStringLiteral("Insert into nfs (nfsnfempparcod,nfsnfparcod,nfsnfnum,nfsnfserie,nfsnfsta,nfsdhi,"
                                      "nfsparcod) values (:0,:1,:2,:3,'IM',now(),:4)"),
                       chave);
        if (itens)
            QueryNFIMF.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const EDBEngineError &e) {
        TControleTransacao::DesfazerTransacao(this);
        // Another workstation saved the same number meanwhile: the manifest
        // stays pending so the user can change its number and save again.
        if (violacaoChaveNota(e)) {
            Mensagem(kNotaCadastrada, 4);
            Abort();
        }
        throw;
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // Caches are committed only after the transaction is confirmed, so a rollback keeps every
    // change pending for another try.
    QueryNFMF.CommitUpdates();
    if (itens)
        QueryNFIMF.CommitUpdates();
}

// Without the MostraCliente hook nothing happens, and the items are not reopened here.
void TDMNotaManifesto::QueryNFMFAfterScroll(TDataSet *DataSet)
{
    if (!MostraCliente)
        return;
    // An empty header (or a new one not yet posted) has no items to show.
    const bool nota = !DataSet->IsEmpty() && DataSet->State() == dsBrowse;
    const QVariantList chave{nota ? campo(DataSet, "nfnum")->AsInteger() : -1,
                             nota ? campo(DataSet, "nfserie")->AsString() : QString(),
                             nota ? campo(DataSet, "nfempparcod")->AsInteger() : 0,
                             nota ? campo(DataSet, "nfparcod")->AsInteger() : 0};
    QueryNFIMF.Close();
    QueryNFIMF.SetDatabase(vuzov);
    for (int i = 0; i < QueryNFIMF.ParamCount(); ++i)
        QueryNFIMF.Params[i].SetValue(chave.value(i));
    QueryNFIMF.Open();
    // The customer's name is looked up by the partner code, which is the fourth key value; without
    // a manifest an empty name is shown.
    MostraCliente(nota ? RetornaValor(QStringLiteral("select pardes from par where parcod=:0"), chave.value(3))
                             .toString()
                             .trimmed()
                       : QString());
}

void TDMNotaManifesto::DSNFMFStateChange(TDataSource *Sender)
{
    // The item entry is enabled only while the header is in insert.
    if (HabilitaEntradaItens)
        HabilitaEntradaItens(Sender->DataSet() && Sender->DataSet()->State() == dsInsert);
}

void TDMNotaManifesto::QueryNFIMFCalcFields(TDataSet *DataSet)
{
    // One query for each row whenever its fields are calculated. A product or packaging with no
    // match gives empty text, and each value is cut to 40 characters to fit its field.
    const QVariantList linha =
        RetornaValor(QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes,uveun "
                                    "from pro join uve on procod=:0 and uveestprocod=procod and uvessegcod=:1 and "
                                    "uveestempparcod=:2 join seg on segcod=prosegcod join marcas on "
                                    "marcascod=promarcascod join sseg on ssegcod=uvessegcod"),
                     QVariantList{campo(DataSet, "nfipprocod")->Value(), campo(DataSet, "nfipuvessegcod")->Value(),
                                  campo(DataSet, "nfinfempparcod")->Value()})
            .toList();
    campo(DataSet, "ProDes")->SetValue(linha.value(0).toString().left(40));
    campo(DataSet, "ProUn")->SetValue(linha.value(1).toString().left(40));
}
