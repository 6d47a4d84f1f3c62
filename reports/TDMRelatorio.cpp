/*
 * Keeps a custom report's relatorio row and its one menurel entry in step. Both queries cache
 * their changes. Dataset events put the entry into edit with the report and post it with the
 * report, filling its fields from the report. Gravar and the delete path apply both tables inside
 * one transaction. A new row carries code 0 until it is posted, when it takes the next sequence
 * value.
 */
#include "reports/TDMRelatorio.h"

#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "reports/TDMXMLRelatorio.h"
#include "reports/TDadosRelatorioJasper.h"

namespace {

bool editando(const TDataSet &d)
{
    return d.State() == dsInsert || d.State() == dsEdit;
}

} // namespace

TDMRelatorio::TDMRelatorio(QObject *dono) : QObject(dono), DsRelatorio(&QRelatorio), DsMenuRel(&QMenuRel)
{
    setObjectName(QStringLiteral("DMRelatorio"));
    QRelatorio.SetName(QStringLiteral("QRelatorio"));
    QRelatorio.SetDatabase(vuzov);
    // Parameter 0 is the report's code, set by AbreRelatorio.
    QRelatorio.SQL.SetText(QStringLiteral("select * from relatorio where relatoriocod = :0"));
    QRelatorio.SetCachedUpdates(true);
    QRelatorio.SetTableName(QStringLiteral("relatorio"));
    QRelatorio.SetKeyFieldNames(QStringLiteral("relatoriocod"));
    // The display labels and required flags are what VerificarCamposObrigatorios checks before a
    // post.
    QRelatorio.AfterOpen = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("relatoriodes"))->SetDisplayLabel(QStringLiteral("Nome"));
        d->FieldByName(QStringLiteral("relatoriodes"))->SetRequired(true);
        d->FieldByName(QStringLiteral("relatorioarqjasper"))->SetDisplayLabel(QStringLiteral("Arquivo Jasper"));
        d->FieldByName(QStringLiteral("relatorioarqjasper"))->SetRequired(true);
    };
    // Code 0 marks an unsaved report; antesGravarRelatorio swaps it for a sequence value.
    QRelatorio.OnNewRecord = [](TDataSet *d) { d->FieldByName(QStringLiteral("relatoriocod"))->SetAsInteger(0); };
    QRelatorio.BeforePost = [this](TDataSet *) { antesGravarRelatorio(); };
    // A menu entry being written belongs to the report being written.
    QRelatorio.AfterScroll = [this](TDataSet *) {
        if (!editando(QMenuRel) && !QMenuRel.UpdatesPending())
            AbreMenuRel();
    };
    // The entry is deleted in the cache before the report, so aplicaExclusao's menurel apply
    // carries it. A report without an entry deletes nothing here.
    QRelatorio.BeforeDelete = [this](TDataSet *) {
        if (!QMenuRel.Active())
            AbreMenuRel();
        if (!QMenuRel.IsEmpty())
            QMenuRel.Delete();
    };
    QRelatorio.AfterDelete = [this](TDataSet *) { aplicaExclusao(); };
    // The entry goes into edit with the report, so posting the report posts both.
    QRelatorio.BeforeEdit = [this](TDataSet *) {
        if (QMenuRel.Active() && !QMenuRel.IsEmpty() && !editando(QMenuRel))
            QMenuRel.Edit();
    };

    DsMenuRel.SetDataSet(&QMenuRel);
    QMenuRel.SetName(QStringLiteral("QMenuRel"));
    QMenuRel.SetDatabase(vuzov);
    QMenuRel.SQL.SetText(QStringLiteral("select * from menurel where menurelatoriocod = :0"));
    QMenuRel.SetCachedUpdates(true);
    QMenuRel.SetTableName(QStringLiteral("menurel"));
    QMenuRel.SetKeyFieldNames(QStringLiteral("menucod"));
    QMenuRel.OnNewRecord = [](TDataSet *d) { d->FieldByName(QStringLiteral("menucod"))->SetAsInteger(0); };
    QMenuRel.BeforePost = [this](TDataSet *) { antesGravarMenuRel(); };
}

TDMRelatorio::~TDMRelatorio() = default;

void TDMRelatorio::AbreRelatorio(int codigo)
{
    QRelatorio.Close();
    QRelatorio.Params[0].SetAsInteger(codigo);
    QRelatorio.Open();
    AbreMenuRel();
}

void TDMRelatorio::AbreMenuRel()
{
    QMenuRel.Close();
    // Filters by the current report's code, or by 0 when no report is open or the set is empty.
    QMenuRel.Params[0].SetAsInteger(QRelatorio.Active() && !QRelatorio.IsEmpty()
                                        ? QRelatorio.FieldByName(QStringLiteral("relatoriocod"))->AsInteger()
                                        : 0);
    QMenuRel.Open();
}

void TDMRelatorio::Novo()
{
    QRelatorio.Insert();
    QMenuRel.Insert();
}

void TDMRelatorio::Alterar()
{
    QRelatorio.Edit();
    if (!editando(QMenuRel)) {
        // A report without an entry gets a new one, so saving it creates its menu entry.
        if (QMenuRel.IsEmpty())
            QMenuRel.Insert();
        else
            QMenuRel.Edit();
    }
}

void TDMRelatorio::Cancelar()
{
    // Cancel drops the row being typed, and CancelUpdates drops changes already posted to the
    // cache. The entry goes first.
    QMenuRel.Cancel();
    QRelatorio.Cancel();
    QMenuRel.CancelUpdates();
    QRelatorio.CancelUpdates();
}

QString TDMRelatorio::MenuForm() const
{
    return QMenuRel.FieldByName(QStringLiteral("menuform"))->AsString();
}

void TDMRelatorio::antesGravarRelatorio()
{
    VerificarCamposObrigatorios(&DsRelatorio);
    // The entry's required fields are checked only while it is being typed.
    if (editando(QMenuRel))
        VerificarCamposObrigatorios(&DsMenuRel);
    TField *codigo = QRelatorio.FieldByName(QStringLiteral("relatoriocod"));
    // A nonzero code is kept, and only 0 takes a new sequence value. This must happen before the
    // entry is posted below, because antesGravarMenuRel copies this code.
    if (codigo->AsInteger() == 0)
        codigo->SetAsInteger(RetornaValor(QStringLiteral("select nextval ('relatorio_relatoriocod_seq')")).toInt());
    if (!QMenuRel.Active())
        AbreMenuRel();
    // Posting the report always posts its entry too, inserting one when there is none.
    if (!editando(QMenuRel)) {
        if (QMenuRel.IsEmpty())
            QMenuRel.Insert();
        else
            QMenuRel.Edit();
    }
    QMenuRel.Post();
}

void TDMRelatorio::antesGravarMenuRel()
{
    const int relatorio = QRelatorio.FieldByName(QStringLiteral("relatoriocod"))->AsInteger();
    QMenuRel.FieldByName(QStringLiteral("menurelatoriocod"))->SetAsInteger(relatorio);
    TField *codigo = QMenuRel.FieldByName(QStringLiteral("menucod"));
    if (codigo->AsInteger() == 0)
        codigo->SetAsInteger(RetornaValor(QStringLiteral("select nextval ('menurel_menucod_seq')")).toInt());
    // The entry's form key is "rel" plus the report code: report 42 gives "rel42", so salvaFiltros
    // writes "rel42.xml".
    QMenuRel.FieldByName(QStringLiteral("menuform"))->SetAsString(QStringLiteral("rel") + QString::number(relatorio));
    QMenuRel.FieldByName(QStringLiteral("menudes"))
        ->SetAsString(QRelatorio.FieldByName(QStringLiteral("relatoriodes"))->AsString());
    QMenuRel.FieldByName(QStringLiteral("menuatalho"))->SetAsString(QString());
    QMenuRel.FieldByName(QStringLiteral("menuativo"))->SetAsString(QStringLiteral("S"));
    QMenuRel.FieldByName(QStringLiteral("menu_secreto"))->SetAsString(QStringLiteral("N"));
}

void TDMRelatorio::salvaFiltros(TDadosRelatorioJasper &definicao)
{
    definicao.Arquivo = MenuForm() + QStringLiteral(".xml");
    definicao.Jasper = QRelatorio.FieldByName(QStringLiteral("relatorioarqjasper"))->AsString();
    // The definition goes to the working file first, and GravaXMLBanco then copies that file into
    // the report's column. A failure in either reaches Gravar's catch.
    definicao.GravaArquivo(kv::ArquivoTrabalhoRelatorio(definicao.Arquivo));
    TDMXMLRelatorio().GravaXMLBanco(QRelatorio.FieldByName(QStringLiteral("relatoriocod"))->AsInteger(),
                                     MenuForm());
}

void TDMRelatorio::Gravar(TDadosRelatorioJasper &definicao)
{
    // Captured before posting, so voltaAEditar knows which rows to reopen.
    const bool editavaRelatorio = editando(QRelatorio);
    const bool editavaMenu = editando(QMenuRel);
    // A failed save gives back the rows as they were typed, still being
    // edited: their cached changes stay, so the next save is a first one.
    const auto voltaAEditar = [&] {
        if (editavaRelatorio && !editando(QRelatorio))
            QRelatorio.Edit();
        if (editavaMenu && !editando(QMenuRel) && QMenuRel.Active() && !QMenuRel.IsEmpty())
            QMenuRel.Edit();
    };
    try {
        if (editando(QRelatorio))
            QRelatorio.Post();
        // Posting the report normally posts the entry through BeforePost, so this only catches an
        // entry still in edit.
        if (editando(QMenuRel))
            QMenuRel.Post();
    } catch (...) {
        voltaAEditar();
        throw;
    }
    TControleTransacao::IniciarTransacao(this);
    try {
        QRelatorio.ApplyUpdates();
        QMenuRel.ApplyUpdates();
        salvaFiltros(definicao);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        voltaAEditar();
        throw;
    }
    // Cached changes are committed only after the transaction is confirmed; on any failure they
    // stay pending for a retry.
    QRelatorio.CommitUpdates();
    QMenuRel.CommitUpdates();
}

void TDMRelatorio::Excluir()
{
    // An empty set deletes nothing; otherwise BeforeDelete and AfterDelete do the rest.
    if (!QRelatorio.IsEmpty())
        QRelatorio.Delete();
}

void TDMRelatorio::aplicaExclusao()
{
    // The report goes with its menu entry, or neither goes.
    TControleTransacao::IniciarTransacao(this);
    try {
        // Menu entry first, then the report. On failure, CancelUpdates restores both deleted rows
        // in the cache.
        QMenuRel.ApplyUpdates();
        QRelatorio.ApplyUpdates();
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        QMenuRel.CancelUpdates();
        QRelatorio.CancelUpdates();
        throw;
    }
    QMenuRel.CommitUpdates();
    QRelatorio.CommitUpdates();
}
