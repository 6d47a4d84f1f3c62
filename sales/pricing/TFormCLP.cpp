/*
 * Registration form for price book columns (table clp): a description, a number of days and three
 * one-character flags, built on the inherited registration form's group box, toolbar and QueryCLP.
 * QueryCLP's events do the work. A new row gets defaults, the day count is recorded before an
 * edit, and changing it needs confirmation before posting. After such a change is posted, the
 * price configuration is marked for rebuilding. Deletion is refused while a price book, a payment
 * plan or a client's payment plan uses the column.
 */
#include "sales/pricing/TFormCLP.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasGravacao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/pricing/FiltrosPreco.h"
#include "sales/pricing/LivroPreco.h"

TFormCLP *FormCLP = nullptr;

TFormCLP::TFormCLP(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormCLP"));
    SetCaption(QStringLiteral("Manutenção das Colunas do Livro de Preços"));
    resize(600, 300);
    PanelTitulo->SetCaption(QStringLiteral("Cadastro de Colunas do Livro de Preços"));

    QWidget *g = GroupBoxCadastro;
    auto *rotuloDes = new TLabel(g, QStringLiteral("Descrição"));
    rotuloDes->SetBounds(120, 20, 80, 16);
    DBEditDes = kv::EditDoCampo(g, &DSCLP, "DBEditDes", "clpdes", 120, 38, 320);
    auto *rotuloDias = new TLabel(g, QStringLiteral("Qtde. de Dias"));
    rotuloDias->SetBounds(450, 20, 80, 16);
    DBEditDias = kv::EditDoCampo(g, &DSCLP, "DBEditDias", "clpqtdedias", 450, 38, 60);
    // Key presses in the days edit go through SoNumero.
    DBEditDias->OnKeyPress = [](TObject *, QChar &key) { SoNumero(key); };
    DBCheckImprLP = kv::MarcaSimNao(g, &DSCLP, "DBCheckImprLP", "clp_impr_lp",
                                    QStringLiteral("Imprimir no Livro de Preço"), 120, 70, 300);
    DBCheckCom = kv::MarcaSimNao(g, &DSCLP, "DBCheckCom", "clpcom", QStringLiteral("Comercializar"), 120, 94, 300);
    DBCheckComAV = kv::MarcaSimNao(g, &DSCLP, "DBCheckComAV", "clpcomav",
                                   QStringLiteral("Comercializar no Força de Vendas"), 120, 118, 300);

    // :0 selects one column by code. The delete statement uses the row's old code.
    QueryCLP.SQL.SetText(QStringLiteral("Select * from CLP where clpcod = :0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from clp where clpcod = :OLD_clpcod"));
    kv::CampoCadastro(QueryCLP, QStringLiteral("clpcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryCLP, QStringLiteral("clpdes"), ftString, 40, QStringLiteral("Descrição"), true);
    kv::CampoCadastro(QueryCLP, QStringLiteral("clpqtdedias"), ftInteger, 0, QStringLiteral("Qtde. de Dias"), true);
    kv::CampoCadastro(QueryCLP, QStringLiteral("clp_impr_lp"), ftString, 1, QStringLiteral("Imprimir no Livro de Preço"),
                      false);
    kv::CampoCadastro(QueryCLP, QStringLiteral("clpcom"), ftString, 1, QStringLiteral("Comercializar"), false);
    kv::CampoCadastro(QueryCLP, QStringLiteral("clpcomav"), ftString, 1,
                      QStringLiteral("Comercializar no Força de Vendas"), false);

    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(65); };
    // The update button is hidden on this form.
    tbAtualizar->SetVisible(false);
    QueryCLP.OnNewRecord = [this](TDataSet *d) { QueryCLPNewRecord(d); };
    QueryCLP.BeforeEdit = [this](TDataSet *d) { QueryCLPBeforeEdit(d); };
    QueryCLP.BeforePost = [this](TDataSet *d) { QueryCLPBeforePost(d); };
    QueryCLP.AfterPost = [this](TDataSet *d) { QueryCLPAfterPost(d); };
}

TFormCLP::~TFormCLP() = default;

void TFormCLP::QueryCLPNewRecord(TDataSet *DataSet)
{
    // A new column starts with code 0, which stays until ChaveDaSequencia runs in
    // QueryCLPBeforePost. clp_impr_lp starts as 'S'.
    LimpaCodigo(DataSet->FieldByName(QStringLiteral("clpdes")));
    DataSet->FieldByName(QStringLiteral("clpcod"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("clp_impr_lp"))->SetAsString(QStringLiteral("S"));
}

void TFormCLP::QueryCLPBeforeEdit(TDataSet *DataSet)
{
    // The day count as it was before the edit. QueryCLPBeforePost and QueryCLPAfterPost compare
    // the posted value against it.
    m_diasAntes = DataSet->FieldByName(QStringLiteral("clpqtdedias"))->AsInteger();
}

void TFormCLP::QueryCLPBeforePost(TDataSet *DataSet)
{
    ValidaEGeraSQL(&DSCLP, QStringLiteral("clp"), QStringLiteral("clpcod"));
    kv::ChaveDaSequencia(DataSet, QStringLiteral("clpcod"), QStringLiteral("select nextval ('seq_clp')"));
    // Only an edit that changes the day count asks for confirmation. Example: 30 changed to 45
    // asks, while 30 left as 30 posts silently. A refusal calls Abort, which stops the post, so
    // neither QueryCadastroBeforePost nor the after-post marking runs.
    if (DataSet->State() == dsEdit && DataSet->FieldByName(QStringLiteral("clpqtdedias"))->AsInteger() != m_diasAntes &&
        Mensagem(QStringLiteral("A alteração na quantidade de dias da coluna resultará num recalculo dos preço. O "
                                "processo pode levar alguns minutos. Tem certeza que deseja continuar?"),
                 16) != 6)
        Abort();
    QueryCadastroBeforePost(DataSet);
}

void TFormCLP::QueryCLPAfterPost(TDataSet *DataSet)
{
    // Runs after every post, insert or edit. The check below compares with the day count recorded
    // by the last BeforeEdit.
    GravaPendentes(&DSCLP, true);
    // The price tables are rebuilt where prices are next read: every
    // company's row is marked, not only this workstation's.
    if (DataSet->FieldByName(QStringLiteral("clpqtdedias"))->AsInteger() != m_diasAntes)
        MarcaRefazerConfiguracao();
}

void TFormCLP::tbExcluirClick(TObject *)
{
    // Each pair is a query that finds one use of the column by code, with the message shown when
    // it finds one. The description and the noun phrase go into the confirmation text.
    kv::ExcluiSeLivreDe(
        &DSCLP, QueryCLP.FieldByName(QStringLiteral("clpcod"))->Value(),
        {{QStringLiteral("select lpclpclpcod from lpclp where lpclpclpcod=:0 limit 1"),
          QStringLiteral("Exclusão Rejeitada. Coluna está sendo utilizada em Livro de Preços!")},
         {QStringLiteral("select ppclpcod from pp where ppclpcod=:0 limit 1"),
          QStringLiteral("Exclusão Rejeitada. Coluna está sendo utilizada em Planos de Pagamento!")},
         {QStringLiteral("select clippclpcod from clipp where clippclpcod=:0 limit 1"),
          QStringLiteral("Exclusão Rejeitada. Coluna está sendo utilizada em Planos de Pagamento do Cliente!")}},
        QueryCLP.FieldByName(QStringLiteral("clpdes"))->AsString(), QStringLiteral("a Coluna do Livro de Preço"));
}

void TFormCLP::tbBuscarClick(TObject *)
{
    // The filter is on the description, but results are ordered by day count, as in the listing
    // below.
    Pesquisa(QStringLiteral("select clpcod,clpdes,clp_impr_lp from clp where clpdes like :0 order by clpqtdedias"),
             &DSCLP, DBEditDes, true);
}

void TFormCLP::tbListagemClick(TObject *)
{
    Listagem(&DSCLP, QStringLiteral("Colunas do Livro de Preços"),
             QStringLiteral("select clpcod,clpdes from clp order by clpqtdedias"));
}
