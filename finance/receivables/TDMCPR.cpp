/*
 * Implements the title and instalment data modules. Each module binds a keyed select to an update
 * object built from a fixed column list, and stamps the current user before or after the base's
 * pre-post step. The title module creates its instalment and document modules lazily. Its pre-post
 * totals the instalments into cprvt, and GravarDependentes copies the title's key into every
 * instalment before saving them. Cancelling and reactivating walk the title's instalments and
 * linked documents inside one transaction owned by m_lote, rolling back and rethrowing on any
 * exception.
 */
#include "finance/receivables/TDMCPR.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/TDMDoc.h"
#include "platform/db/Decimal.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>
#include <QVariantList>

#include <vector>

namespace {

// The instalment columns the module writes, in the order of the table.
const char *const kColunasParcelaTit[] = {
    "cprpgcprempparcod", "cprpgcprcod", "cprpgcod", "cprpgdvenc", "cprpgv", "cprpgmultav", "cprpgmultaperc",
    "cprpgmoradiav", "cprpgmoradiaperc", "cprpgdescv", "cprpgdescperc", "cprpgtccod", "cprpgobs", "cprpgdbai",
    "cprpgsta", "cprpgcodo", "cprpgefetcod", "cprpgvbai", "cprpgdpag", "cprpgfunparcod", "cprpgbancod", "cprpgag",
    "cprpgnumdoc", "cprpgcc", "cprpgdsit", "cprpgsit", "cprpgcxcod", "cprpgtdvchcod", "cprpgobssit", "cprpgreapdvch",
    "cprpgnn", "cprpgdevv", "cprpgdvenco", "cprpgtccodo", "cprpgstsequifax", "cprpg_d_lanc", "cprpg_d_competencia",
    "cprpg_arq_remessa", "cprpgobsbol", "cprpgcedparcod", "cprpgcedbolagced", "cprpgcedbolccced", "cprpgcedboldvag",
    "cprpgcedboldvcc",
};

// The title columns the module writes, with their captions.
const struct {
    const char *nome;
    // An empty caption leaves the field's own label untouched, because the constructor skips it.
    const char *rotulo;
} kColunasTitulo[] = {
    {"cprempparcod", "Empresa"},   {"cprcod", "Código"},         {"cprtipo", "Tipo"},
    {"cprmodg", ""},               {"cprparcod", "Parceiro"},    {"cprdocnum", "Doc - Nota Fiscal"},
    {"cprdocserie", "Série"},      {"cprprev", ""},              {"cprdemi", "Dt. Emi."},
    {"cprdlan", "Dt. Lan."},       {"cprvt", "Valor"},           {"cprvtpg", "Valor Pago"},
    {"cprobs", "Observação"},      {"cprfunparcod", "Funcionário"}, {"cprnat", "Natureza"},
    {"cprrcaparcod", "RCA"},       {"cprdevparcod", "Devedor"},  {"cpr_cart_codigo", "Carteira"},
    {"cpr_conta_id", "Conta"},     {"cpr_cc_id", "Centro de Custo"}, {"cpr_notafiscal", "Nota Fiscal"},
    {"cprsta", ""},
};

// Looks a field up by its ASCII column name, so the tables above and the code below can pass plain
// C strings.
TField *campoTit(const TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// Turns a brace list of column names into the key list that DefineAtualizacao takes.
QStringList listaTit(std::initializer_list<const char *> nomes)
{
    QStringList l;
    for (const char *n : nomes)
        l << QString::fromLatin1(n);
    return l;
}

} // namespace

TDMCprpg::TDMCprpg(QObject *dono) : TDataModuleBase(dono)
{
    Q.SQL.SetText(QStringLiteral("select * from cprpg where cprpgcod =:0 and cprpgcprcod =:1 and "
                                 "cprpgcprempparcod =:2"));
    for (int i = 0; i < 3; ++i)
        Q.Params[i].SetAsInteger(0);
    QStringList colunas;
    for (const char *c : kColunasParcelaTit)
        colunas << QString::fromLatin1(c);
    // Rows are addressed by the three key columns, in the same order as the select's parameters:
    // company, title, instalment code.
    kv::DefineAtualizacao(US, QStringLiteral("cprpg"), colunas,
                          listaTit({"cprpgcprempparcod", "cprpgcprcod", "cprpgcod"}));
    Q.AddField(QStringLiteral("cprpgcod"), ftInteger);
    Q.AddField(QStringLiteral("cprpgcprcod"), ftInteger);
    // The base's step runs first and the user is written after it, so cprpgfunparcod always ends
    // up as this session's user, whatever the base or the caller put there.
    Q.BeforePost = [this](TDataSet *ds) {
        QBeforePost(ds);
        campoTit(ds, "cprpgfunparcod")->SetAsInteger(CodigoUsuario);
    };
}

// Acts on whichever instalment the cursor is on, so callers position it first, as CancelaTitulo's
// loop does.
bool TDMCprpg::CancelarParcela()
{
    Editar();
    campoTit(&Q, "cprpgsta")->SetAsString(kv::StatusParcela::Cancelada);
    return Gravar(false);
}

TDMCPR::TDMCPR(QObject *dono) : TDataModuleBase(dono)
{
    // One title by code (:0) and company (:1). Both parameters start at 0 until the module is
    // opened.
    Q.SQL.SetText(QStringLiteral("select * from cpr where cprcod =:0 and cprempparcod =:1"));
    Q.Params[0].SetAsInteger(0);
    Q.Params[1].SetAsInteger(0);
    QStringList colunas;
    for (const auto &c : kColunasTitulo)
        colunas << QString::fromLatin1(c.nome);
    kv::DefineAtualizacao(US, QStringLiteral("cpr"), colunas, listaTit({"cprempparcod", "cprcod"}));
    // The key first, so that the base draws new keys from the company's
    // sequence rather than taking the company column the table starts with.
    Q.AddField(QStringLiteral("cprcod"), ftInteger);
    Q.AddField(QStringLiteral("cprempparcod"), ftInteger);
    // Only fields that both have a caption and exist in the query are relabelled.
    for (const auto &c : kColunasTitulo)
        if (*c.rotulo)
            if (TField *f = Q.FindField(QString::fromLatin1(c.nome)))
                f->SetDisplayLabel(QString::fromUtf8(c.rotulo));

    Q.BeforePost = [this](TDataSet *ds) {
        // The sequence is chosen per company at post time. For example, company 3 gives seq_cpr3.
        Sequencia = QStringLiteral("seq_cpr") + campoTit(ds, "cprempparcod")->AsString();
        campoTit(ds, "cprfunparcod")->SetAsInteger(CodigoUsuario);
        // The debtor is always reset to the partner on every post.
        campoTit(ds, "cprdevparcod")->SetValue(campoTit(ds, "cprparcod")->Value());
        TDMCprpg *parcelas = getCprpg();
        kv::Decimal total;
        // Sums every instalment's value into cprvt: instalments of 40 and 60 give 100. The loop
        // leaves the instalment cursor at the end.
        for (parcelas->Q.First(); !parcelas->Q.Eof(); parcelas->Q.Next())
            total = total + campoTit(&parcelas->Q, "cprpgv")->AsDecimal();
        campoTit(ds, "cprvt")->SetAsDecimal(total);
        // The base runs last, so it sees the sequence name and the total set above.
        QBeforePost(ds);
    };
}

TDMCprpg *TDMCPR::getCprpg()
{
    // Opened once. After that it stays filtered on the title code and company that were loaded at
    // the first call, even if the title changes.
    if (!m_cprpg) {
        m_cprpg = kv::CriaDataModule<TDMCprpg>(parent());
        m_cprpg->AbrirComFiltro(QStringLiteral(" cprpgcprcod =:0 and cprpgcprempparcod =:1"),
                                QVariantList{campoTit(&Q, "cprcod")->AsInteger(), campoTit(&Q, "cprempparcod")->AsInteger()});
    }
    return m_cprpg;
}

TDMDoc *TDMCPR::Documento()
{
    // A single document module, owned by this one, is reopened for each document that is cancelled
    // or reactivated.
    if (!m_doc)
        m_doc = kv::CriaDataModule<TDMDoc>(this);
    return m_doc;
}

void TDMCPR::GravarDependentes()
{
    // The title's code is known only at this point, when the title is saved. Instalments inserted
    // earlier each get the title's code and company, are posted one by one, and are then written
    // with one Gravar.
    TDMCprpg *parcelas = getCprpg();
    const QVariant titulo = campoTit(&Q, "cprcod")->Value();
    const QVariant empresa = campoTit(&Q, "cprempparcod")->Value();
    for (parcelas->Q.First(); !parcelas->Q.Eof(); parcelas->Q.Next()) {
        parcelas->Editar();
        campoTit(&parcelas->Q, "cprpgcprcod")->SetValue(titulo);
        campoTit(&parcelas->Q, "cprpgcprempparcod")->SetValue(empresa);
        parcelas->Q.Post();
    }
    parcelas->Gravar(false);
}

void TDMCPR::CancelaTitulo()
{
    const int titulo = campoTit(&Q, "cprcod")->AsInteger();
    const int empresa = campoTit(&Q, "cprempparcod")->AsInteger();
    // The parameters bind company, title, company to :0, :1, :2.
    TControleTransacao::IniciarTransacao(&m_lote);
    try {
        TDMCprpg *parcelas = getCprpg();
        for (parcelas->Q.First(); !parcelas->Q.Eof(); parcelas->Q.Next())
            parcelas->CancelarParcela();
        // Locked lower codes first, as the write-offs lock them: a write-off
        // of one of them on another workstation is waited for, and its
        // reversal is posted here.
        std::vector<int> documentos;
        // All document codes are read first. Each one is then opened in the shared document module
        // and cancelled.
        for (const auto d = AbreConsulta(
                 QStringLiteral("select doccod from doc where docempparcod = :0 and doccod in (select distinct "
                                "cdedoccod from cde where cdecprpgcprcod = :1 and cdecprpgcprempparcod = :2) order "
                                "by doccod for update"),
                 QVariantList{empresa, titulo, empresa});
             !d->Eof(); d->Next())
            documentos.push_back(campoTit(d.get(), "doccod")->AsInteger());
        for (const int documento : documentos) {
            TDMDoc *doc = Documento();
            doc->Abrir(QVariantList{documento, empresa});
            doc->CancelarDocumento();
        }
        TControleTransacao::ConfirmarTransacao(&m_lote);
    } catch (...) {
        // A failure in any instalment or document undoes everything done here, and the exception
        // goes on to the caller.
        TControleTransacao::DesfazerTransacao(&m_lote);
        throw;
    }
}

void TDMCPR::ReativarParcelas()
{
    TControleTransacao::IniciarTransacao(&m_lote);
    try {
        struct Linha {
            int empresa, titulo, parcela, documento;
            QString status;
        };
        std::vector<Linha> linhas;
        // Returns one row per instalment and linked document, ordered by instalment. An instalment
        // with two documents appears twice, with 'E' both times. One with no document appears once
        // with 'A', because the null code fails the case test.
        for (const auto r = AbreConsulta(
                 QStringLiteral("select cprpgcprempparcod,cprpgcprcod,cprpgcod,cdedoccod, case when cdedoccod > 0 "
                                "then 'E' else 'A' end as sta from cpr join cprpg on cprpgcprempparcod = "
                                "cprempparcod and cprpgcprcod = cprcod left join cde on cdecprpgcprempparcod = "
                                "cprempparcod and cdecprpgcprcod = cprcod and cdecprpgcod = cprpgcod where cprcod "
                                "=:0 and cprempparcod =:1 order by cprpgcod, cdedoccod"),
                 QVariantList{campoTit(&Q, "cprcod")->AsInteger(), campoTit(&Q, "cprempparcod")->AsInteger()});
             !r->Eof(); r->Next())
            linhas.push_back({campoTit(r.get(), "cprpgcprempparcod")->AsInteger(),
                              campoTit(r.get(), "cprpgcprcod")->AsInteger(), campoTit(r.get(), "cprpgcod")->AsInteger(),
                              campoTit(r.get(), "cdedoccod")->AsInteger(), campoTit(r.get(), "sta")->AsString()});
        // A fresh instalment module, owned by this one, is created on each call and opens each
        // instalment by key.
        TDMCprpg *parcela = kv::CriaDataModule<TDMCprpg>(this);
        for (const Linha &l : linhas) {
            // The document is restored before its instalment. If the document refuses, the
            // exception rolls back every step done so far.
            if (l.documento > 0) {
                TDMDoc *doc = Documento();
                doc->Abrir(QVariantList{l.documento, l.empresa});
                doc->ReativarDocumento();
            }
            // The key order matches the instalment query: instalment (:0), title (:1), company
            // (:2).
            parcela->Abrir(QVariantList{l.parcela, l.titulo, l.empresa});
            parcela->Editar();
            campoTit(&parcela->Q, "cprpgsta")->SetAsString(l.status);
            campoTit(&parcela->Q, "cprpgobs")->Clear();
            parcela->Gravar(false);
        }
        TControleTransacao::ConfirmarTransacao(&m_lote);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(&m_lote);
        throw;
    }
}
