/*
 * Builds the statement-of-accounts screen: a filter group (group and account codes with lookups, a
 * period, an any-date check, an order and its direction), a grid bound to QueryCxmv and a summary
 * panel. Selecting turns the filters into a kv::FiltroDemContas, and kv::MontaDemContas returns a
 * total statement and a list statement that share one parameter list. The total is read first,
 * then the grid's query is reopened with the list. Printing and the title search both work on the
 * rows of the last selection, and printing also uses the Total kept from it.
 */
#include "finance/payables/TFormDemContas.h"

#include "core/CabecalhoEmpresa.h"
#include "core/EstadoBotoes.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "finance/payables/DemonstrativoContas.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QScopeGuard>

TFormDemContas *FormDemContas = nullptr;

TFormDemContas::TFormDemContas(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormDemContas"));
    SetCaption(QStringLiteral("Demonstrativo de Contas"));
    SetKeyPreview(true);
    resize(1100, 620);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("DEMONSTRATIVO DE CONTAS"));
    ToolBar1 = kv::BarraPadrao(this, {}, 70, 36);
    ToolButton3 = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("&Selecionar"));
    tbImprimir = kv::BotaoPadrao(ToolBar1, "tbImprimir");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    auto *filtros = new TGroupBox(this, QStringLiteral("Filtros"));
    filtros->SetName(QStringLiteral("GroupFiltros"));
    filtros->setGeometry(4, 84, 1090, 110);
    // The lookup gets two statements: the first returns the description for a typed code bound to
    // :0, the second lists code and description pairs whose description matches :0 with like.
    const kv::CodigoBusca grupo = kv::CodigoComLookup(
        filtros, "EditGrupo", "Grupo", 8, 18,
        ProvedorSQL(QStringLiteral("select gc_descricao as descricao from grupo_conta where gc_id =:0 "),
                    QStringLiteral("select gc_id as codigo, gc_descricao as descricao from grupo_conta where "
                                   "gc_descricao like :0 order by gc_descricao ")));
    EditGrupo = grupo.codigo;
    EditGrupoDes = grupo.descricao;
    EditGrupoDes->SetName(QStringLiteral("EditGrupoDes"));
    bbGrupo = grupo.botao;
    bbGrupo->SetName(QStringLiteral("bbGrupo"));
    const kv::CodigoBusca conta = kv::CodigoComLookup(
        filtros, "EditConta", "Conta", 8, 60,
        ProvedorSQL(QStringLiteral("select conta_descricao as descricao from conta where conta_id =:0 "),
                    QStringLiteral("select conta_id as codigo, conta_descricao as descricao from conta where "
                                   "conta_descricao like :0 order by conta_descricao ")));
    EditConta = conta.codigo;
    EditContaDes = conta.descricao;
    EditContaDes->SetName(QStringLiteral("EditContaDes"));
    bbConta = conta.botao;
    bbConta->SetName(QStringLiteral("bbConta"));
    (new TCompCtrl(EditGrupo))->AceitarDigitos();
    (new TCompCtrl(EditConta))->AceitarDigitos();

    kv::RotuloEm(filtros, "Período", 480, 18);
    Dti = kv::DataEm(filtros, "Dti", 480, 36);
    Dtf = kv::DataEm(filtros, "Dtf", 596, 36);
    CheckQData = kv::CaixaEm(filtros, "CheckQData", "Qualquer Data", 480, 70, 120);
    kv::RotuloEm(filtros, "Ordenar", 720, 18);
    ComboBoxOrdenar = new TComboBox(filtros);
    ComboBoxOrdenar->SetName(QStringLiteral("ComboBoxOrdenar"));
    // The item order is the value MontaDemContas receives, since f.ordem takes ItemIndex: 0 is
    // Grupo and 4 is Data, so reordering these items changes the order the statement gets.
    ComboBoxOrdenar->SetItems({QStringLiteral("Grupo"), QStringLiteral("Conta"), QStringLiteral("Parceiro"),
                               QStringLiteral("Valor"), QStringLiteral("Data")});
    ComboBoxOrdenar->SetItemIndex(0);
    ComboBoxOrdenar->setGeometry(720, 36, 140, 24);
    CheckBox = kv::CaixaEm(filtros, "CheckBox", "Crescente", 870, 38, 100);
    CheckBox->SetChecked(true);

    QueryCxmv.SetName(QStringLiteral("QueryCxmv"));
    QueryCxmv.SetDatabase(vuzov);
    DsCxmv.SetDataSet(&QueryCxmv);
    auto *detalhes = new TGroupBox(this, QStringLiteral("Detalhes"));
    detalhes->SetName(QStringLiteral("GroupDetalhes"));
    detalhes->setGeometry(4, 198, 1090, 380);
    DBGrid3 = kv::GradeEm(detalhes, "DBGrid3", &DsCxmv, 6, 18, 1078, 354,
                          {{"cxmvcod", "Código Mov."},
                           {"parcod", "Parceiro"},
                           {"pardes", "Nome"},
                           {"doc_notafiscal", "Nota Fiscal"},
                           {"cxmvv", "Valor"},
                           {"docnum", "Doc/Cheque"},
                           {"docobs", "Obs:"},
                           {"conta_id", "Conta"},
                           {"conta_descricao", "Descrição da Conta"},
                           {"conta_gc_id", "Grupo"},
                           {"gc_descricao", "Descrição do Grupo"}});
    PanelSumario = new TPanel(this);
    PanelSumario->SetName(QStringLiteral("PanelSumario"));
    PanelSumario->setGeometry(4, 582, 1090, 26);

    OnShow = [this](TObject *s) { FormShow(s); };
    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    DBGrid3->OnTitleClick = [this](TColumn *c) { DBGrid3TitleClick(c); };
}

// The global is cleared only when it names this form, so a different instance registered there is
// left in place.
TFormDemContas::~TFormDemContas()
{
    if (FormDemContas == this)
        FormDemContas = nullptr;
}

void TFormDemContas::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Both ends of the period start on the same day, so a first selection without changes covers
    // one day unless CheckQData is marked.
    const QDate hoje = DataHoraServidor().date();
    Dti->SetDate(hoje);
    Dtf->SetDate(hoje);
}

void TFormDemContas::ToolButton3Click(TObject *)
{
    kv::FiltroDemContas f;
    f.grupo = EditGrupo->Text();
    f.conta = EditConta->Text();
    f.qualquerData = CheckQData->Checked();
    f.de = Dti->Date();
    f.ate = Dtf->Date();
    f.ordem = ComboBoxOrdenar->ItemIndex();
    f.crescente = CheckBox->Checked();
    const kv::ConsultaDemContas c = kv::MontaDemContas(f);
    // Total is zeroed first, so a value that fromVariant does not write leaves zero instead of the
    // previous selection's total.
    Total = kv::Decimal();
    // The summary total comes from its own statement run with the same parameters, not from adding
    // up the grid rows.
    kv::Decimal::fromVariant(RetornaValor(c.total, c.parametros), &Total);
    // The grid follows the reopened rows once, when they are all there,
    // also when the statement fails.
    QueryCxmv.DisableControls();
    // The guard re-enables the controls on every exit, including an exception thrown by Open.
    const auto religa = qScopeGuard([this] { QueryCxmv.EnableControls(); });
    QueryCxmv.Close();
    QueryCxmv.SQL.SetText(c.lista);
    // Parameters are bound by position, so c.parametros[i] must match the i-th placeholder of
    // c.lista.
    for (int i = 0; i < c.parametros.size(); ++i)
        QueryCxmv.Params[i].SetValue(c.parametros[i]);
    QueryCxmv.Open();
    // The format can only be set after Open, when the field exists; a list without cxmvv shows its
    // values unformatted.
    if (TField *v = QueryCxmv.FindField(QStringLiteral("cxmvv")))
        v->SetDisplayFormat(QStringLiteral("#,##0.00"));
    PanelSumario->SetCaption(kv::SumarioDemContas(QueryCxmv.RecordCount(), Total));
}

void TFormDemContas::DBGrid3TitleClick(TColumn *Column)
{
    if (!Column || !QueryCxmv.Active())
        return;
    QString valor;
    // Cancelling returns without moving. An empty answer matches any value, because every string
    // starts with the empty string, so it moves to row 1.
    if (!kv::PerguntaTexto(QStringLiteral("Busca de NF"),
                           QStringLiteral("Informe (o/a) ") + Column->Title()->Caption() + QStringLiteral("."), valor))
        return;
    TField *campo = QueryCxmv.FindField(Column->FieldName());
    if (!campo)
        return;
    // Rows are numbered from 1 and scanned in grid order, and the first prefix match wins:
    // searching "12" lands on "1234" when that row comes before "12".
    for (int linha = 1; linha <= QueryCxmv.RecordCount(); ++linha) {
        if (QueryCxmv.ValueAt(linha, campo).toString().startsWith(valor, Qt::CaseInsensitive)) {
            QueryCxmv.SetRecNo(linha);
            return;
        }
    }
    Mensagem(QStringLiteral("Mov não encontrada."), 8);
}

void TFormDemContas::tbImprimirClick(TObject *)
{
    // Printing is refused before any selection and when the last selection returned no rows.
    if (!QueryCxmv.Active() || QueryCxmv.IsEmpty()) {
        Mensagem(QStringLiteral("Não há o que ser Impresso!"), 8);
        return;
    }
    // The report receives Data, total (Total with two decimals through toBr) and Qtde by name, and
    // reads its rows from QueryCxmv as dataset RvQCxmv.
    ExecutaRave(QStringLiteral("DemContasDetalhe.RAV"),
                {QStringLiteral("Data"), QStringLiteral("total"), QStringLiteral("Qtde")},
                {kv::DataComCidade(DataHoraServidor(), false), Total.toBr(2),
                 QString::number(QueryCxmv.RecordCount())},
                {{QStringLiteral("RvQCxmv"), &QueryCxmv}});
}
