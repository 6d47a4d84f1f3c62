/*
 * Sets up, once per instance, three cached-update queries over the doc, cde and docs tables, each
 * with its own update object and data source, and opens them on request. The document query's
 * fields, required columns and update statement all come from one table of column names, so the
 * row the module reads is the row it writes back, keyed by company and code. Opening a document
 * also reopens its history through the after-scroll hook. Saving a new document draws its code
 * from a sequence just before the post, and AplicaAtualizacoes applies the three caches first and
 * commits them only afterwards.
 */
#include "finance/receivables/TDMDocCDE.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "registers/RotinasCadastros.h"

#include <QStringList>

namespace {

// One column of doc: its name, its field type and, for strings only, its length; 0 leaves the
// length to the field type.
struct CampoDoc {
    const char *nome;
    TFieldType tipo;
    int tamanho;
};

// The whole document row as the module sees it, in this order.
const CampoDoc kCamposDoc[] = {
    {"docempparcod", ftInteger, 0},       {"doccod", ftInteger, 0},
    {"doctipo", ftString, 3},             {"docsta", ftString, 2},
    {"docdsta", ftDateTime, 0},           {"docfunparcod", ftInteger, 0},
    {"docdlan", ftDateTime, 0},           {"docdvenc", ftDate, 0},
    {"docv", ftFloat, 0},                 {"doctccod", ftInteger, 0},
    {"docnum", ftString, 18},             {"docbancod", ftInteger, 0},
    {"docag", ftString, 10},              {"doccc", ftString, 10},
    {"docdesc", ftFloat, 0},              {"docjuros", ftFloat, 0},
    {"docdpag", ftDateTime, 0},           {"docdbai", ftDateTime, 0},
    {"docdevparcod", ftInteger, 0},       {"doctdvchcod", ftInteger, 0},
    {"docdvenco", ftDate, 0},             {"docrcaparcod", ftInteger, 0},
    {"docsit", ftString, 1},              {"docdsit", ftDateTime, 0},
    {"docnn", ftString, 20},              {"docdescb", ftFloat, 0},
    {"docjurosb", ftFloat, 0},            {"doc_d_competencia", ftDate, 0},
    {"doc_cart_codigo", ftInteger, 0},    {"doc_conta_id", ftInteger, 0},
    {"doc_cc_id", ftInteger, 0},          {"docimpresso", ftString, 1},
    {"docnominal", ftString, 254},        {"doc_notafiscal", ftString, 20},
    {"doc_valor_protesto", ftFloat, 0},   {"doc_orgao_protesto", ftString, 254},
    {"doc_arq_remessa", ftString, 80},    {"docobsbol", ftString, 254},
    {"doc_sispag_tipo_pag", ftString, 2}, {"doc_sispag_forma_pag", ftString, 2},
    {"doc_sispag_ban_fav", ftInteger, 0}, {"doc_sispag_ag_fav", ftString, 10},
    {"doc_sispag_cc_fav", ftString, 10},  {"doc_sispag_dac_fav", ftString, 1},
    {"doc_sispag_dvcb", ftString, 1},     {"doc_sispag_fator_venc", ftInteger, 0},
    {"doc_sispag_campo_livre", ftString, 25}, {"doc_pagdoc_id", ftInteger, 0},
    {"doc_bol_ocorrencia", ftString, 2},  {"doccxmvcod", ftInteger, 0},
    {"doc_numcontrato", ftString, 254},   {"doclanccredcli", ftFloat, 0},
    {"docbaicredcli", ftFloat, 0},        {"doccedparcod", ftInteger, 0},
    {"doccedbolagced", ftString, 10},     {"doccedbolccced", ftString, 10},
    {"doccedboldvag", ftInteger, 0},      {"doccedboldvcc", ftInteger, 0},
    {"docbordcod", ftInteger, 0},         {"doc_vale", ftString, 254},
    {"docdemi", ftDateTime, 0},           {"doc_agrup", ftInteger, 0},
    {"doc_cx_ef", ftInteger, 0},          {"doc_bol_carteira_aux", ftString, 10},
    {"doc_bol_carteira", ftString, 10},   {"doccarcod", ftInteger, 0},
    {"docefetcxcod", ftInteger, 0},       {"docefetusuparcod", ftInteger, 0},
    {"docefetdt", ftDateTime, 0},         {"docdonocxcod", ftInteger, 0},
    {"docdonousuparcod", ftInteger, 0},   {"docdonodt", ftDateTime, 0},
    {"doctaxacartao", ftFloat, 0},        {"docparc", ftString, 250},
    {"docobs", ftString, 254},
};

// A document cannot exist without these.
struct Obrigatorio {
    // The column, and the display label its field is given when it is marked required.
    const char *nome;
    const char *rotulo;
};
const Obrigatorio kObrigatoriosDoc[] = {
    {"docempparcod", "Empresa"}, {"doctipo", "Tipo"}, {"docsta", "Status"},
    {"docdvenc", "Vencimento"},  {"docv", "Valor"},
};

// Turns C string literals into a QStringList, one entry each, for the update definitions below.
QStringList nomesDocCDE(std::initializer_list<const char *> nomes)
{
    QStringList l;
    for (const char *n : nomes)
        l << QString::fromLatin1(n);
    return l;
}

} // namespace

TDMDocCDE::TDMDocCDE(QObject *dono) : QObject(dono)
{
    // Any number of instances at once.
    setObjectName(QString());

    QDoc.SetName(QStringLiteral("QDoc"));
    QDoc.SetDatabase(vuzov);
    // Parameter :0 is the document code and :1 the company, in that order; AbreDocumento fills
    // them the same way.
    QDoc.SQL.SetText(QStringLiteral("select * from doc where doccod = :0 and docempparcod = :1"));
    QDoc.Params[0].SetAsInteger(0);
    QDoc.Params[1].SetAsInteger(0);
    QDoc.SetCachedUpdates(true);
    QDoc.SetUpdateObject(&UsDoc);
    // Each column is added to the query and to the list the update statement writes in the same
    // pass, so a column added to kCamposDoc is read and written with no other change.
    QStringList colunas;
    for (const CampoDoc &c : kCamposDoc) {
        colunas << QString::fromLatin1(c.nome);
        QDoc.AddField(QString::fromLatin1(c.nome), c.tipo, fkData, c.tamanho);
    }
    for (const Obrigatorio &o : kObrigatoriosDoc) {
        TField *f = QDoc.FieldByName(QString::fromLatin1(o.nome));
        f->SetDisplayLabel(QString::fromUtf8(o.rotulo));
        f->SetRequired(true);
    }
    // The update statement writes every listed column and finds the row by company and code.
    kv::DefineAtualizacao(UsDoc, QStringLiteral("doc"), colunas, nomesDocCDE({"docempparcod", "doccod"}));
    DsDoc.SetDataSet(&QDoc);
    DsDoc.AutoEdit = false;
    // The hooks give a new row zero keys, check the required fields and draw the code before each
    // post, and reload the history on every scroll.
    QDoc.OnNewRecord = [this](TDataSet *d) { QDocNewRecord(d); };
    QDoc.BeforePost = [this](TDataSet *d) { QDocBeforePost(d); };
    QDoc.AfterScroll = [this](TDataSet *d) { QDocAfterScroll(d); };

    QCDE.SetName(QStringLiteral("QCDE"));
    QCDE.SetDatabase(vuzov);
    QCDE.SQL.SetText(QStringLiteral("select * from cde where cdedoccod = :0 and cdecprpgcprempparcod = :1 and "
                                    "cdecprpgcprcod = :2 and cdecprpgcod = :3"));
    for (int i = 0; i < 4; ++i)
        QCDE.Params[i].SetAsInteger(0);
    QCDE.SetCachedUpdates(true);
    QCDE.SetUpdateObject(&UsCDE);
    // The four key columns are the whole link row, each an integer and required, and they serve
    // both as the columns written and as the row's key.
    const QStringList colunasCDE = nomesDocCDE({"cdecprpgcprempparcod", "cdecprpgcprcod", "cdecprpgcod", "cdedoccod"});
    for (const QString &c : colunasCDE)
        QCDE.AddField(c, ftInteger)->SetRequired(true);
    kv::DefineAtualizacao(UsCDE, QStringLiteral("cde"), colunasCDE, colunasCDE);
    DsCDE.SetDataSet(&QCDE);
    DsCDE.AutoEdit = false;

    QDocs.SetName(QStringLiteral("QDocs"));
    QDocs.SetDatabase(vuzov);
    QDocs.SQL.SetText(QStringLiteral("select * from docs where docsdoccod = :0 and docsdocempparcod = :1"));
    QDocs.Params[0].SetAsInteger(0);
    QDocs.Params[1].SetAsInteger(0);
    QDocs.SetCachedUpdates(true);
    QDocs.SetUpdateObject(&UsDocs);
    QDocs.AddField(QStringLiteral("docsdocempparcod"), ftInteger);
    QDocs.AddField(QStringLiteral("docsdoccod"), ftInteger);
    QDocs.AddField(QStringLiteral("docsdocsta"), ftString, fkData, 2);
    QDocs.AddField(QStringLiteral("docsd"), ftDateTime);
    QDocs.AddField(QStringLiteral("docsfunparcod"), ftInteger);
    // History rows have no key of their own: changing or deleting one
    // touches every row of its document.
    kv::DefineAtualizacao(UsDocs, QStringLiteral("docs"),
                          nomesDocCDE({"docsdocempparcod", "docsdoccod", "docsdocsta", "docsd", "docsfunparcod"}),
                          nomesDocCDE({"docsdocempparcod", "docsdoccod"}));
    DsDocs.SetDataSet(&QDocs);
    DsDocs.AutoEdit = false;
}

// Closing first lets the parameters change; after the open, QDocAfterScroll is called directly so
// that the history is reopened for the document just loaded.
void TDMDocCDE::AbreDocumento(int codigo)
{
    QDoc.Close();
    QDoc.Params[0].SetAsInteger(codigo);
    QDoc.Params[1].SetAsInteger(CodigoEmpresa);
    AbreTabela(&QDoc);
    QDocAfterScroll(&QDoc);
}

// Parameter order matches the cde query: document, company, title, instalment.
void TDMDocCDE::AbreLigacoes(int documento, int empresa, int titulo, int parcela)
{
    QCDE.Close();
    QCDE.Params[0].SetAsInteger(documento);
    QCDE.Params[1].SetAsInteger(empresa);
    QCDE.Params[2].SetAsInteger(titulo);
    QCDE.Params[3].SetAsInteger(parcela);
    AbreTabela(&QCDE);
}

// Every ApplyUpdates runs before any CommitUpdates, so if a later apply throws, the caches applied
// before it have not been committed either.
void TDMDocCDE::AplicaAtualizacoes()
{
    QDoc.ApplyUpdates();
    QDocs.ApplyUpdates();
    QCDE.ApplyUpdates();
    QDoc.CommitUpdates();
    QDocs.CommitUpdates();
    QCDE.CommitUpdates();
}

void TDMDocCDE::QDocNewRecord(TDataSet *DataSet)
{
    // Zero keys are placeholders: QDocBeforePost replaces the code on insert, and the caller sets
    // the company.
    DataSet->FieldByName(QStringLiteral("doccod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("docempparcod"))->SetAsInteger(0);
    // Every column is written: the ones the table requires start at their
    // defaults.
    DataSet->FieldByName(QStringLiteral("docbordcod"))->SetAsInteger(0);
}

void TDMDocCDE::QDocBeforePost(TDataSet *DataSet)
{
    // Required fields are checked before the key is drawn, so a row refused for a missing field
    // takes no sequence value.
    VerificarCamposObrigatorios(&DsDoc);
    // Only a row being inserted draws a key: posting it again while it is
    // still being inserted would otherwise waste one.
    if (DataSet->State() == dsInsert)
        DataSet->FieldByName(QStringLiteral("doccod"))
            ->SetAsInteger(RetornaValor(QStringLiteral("select nextval ('seq_doc')")).toInt());
}

// Reopens the history with the current row's code and company; the dataset calls it on each scroll
// and AbreDocumento after each open.
void TDMDocCDE::QDocAfterScroll(TDataSet *DataSet)
{
    QDocs.Close();
    QDocs.Params[0].SetValue(DataSet->FieldByName(QStringLiteral("doccod"))->Value());
    QDocs.Params[1].SetValue(DataSet->FieldByName(QStringLiteral("docempparcod"))->Value());
    AbreTabela(&QDocs);
}
