/*
 * Builds a read-only search of production orders. The Filtros tab collects the order code,
 * employee, raw material, produced item, ordering, period and status choices. ToolButton3 turns
 * these into a query of QOP for the company and switches to the Resultado tab. Moving through QOP
 * reopens that order's items, batches and observation. Moving through the items reopens that
 * item's raw materials and cost items. m_produtoLotes ties the batch filter to the item: QOP's
 * handler sets it to 0, and QOPI's handler sets it to the item's product and reapplies the filter.
 */
#include "stock/TFormConsultaOP.h"

#include "core/EstadoBotoes.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "stock/CamposFiltroContagem.h"

// Reset by the destructor only while it still points to the instance being destroyed.
TFormConsultaOP *FormConsultaOP = nullptr;

namespace {

TDBGrid *gradeConsulta(QWidget *pai, const char *nome, TDataSource &fonte,
                       std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    // The bounds given here do not matter, because alClient makes the grid fill its parent. Every
    // result grid is read-only.
    TDBGrid *g = kv::GradeEm(pai, nome, &fonte, 0, 0, 100, 100, colunas);
    g->SetAlign(alClient);
    g->SetReadOnly(true);
    return g;
}

// A code field with its caption, search button and description, under the
// names the screen gives them.
kv::CodigoBusca codigoFiltro(QWidget *pai, const char *rotulo, int y, const TProvedorSQL &provedor, const char *codigo,
                             const char *descricao, const char *botao)
{
    // The description sits to the right of the code, at x 106, 16 pixels below the caption's y.
    // The names of the description and button are replaced by the ones given.
    kv::CodigoBusca c = kv::CodigoComLookup(pai, codigo, rotulo, 8, y, provedor);
    c.descricao->SetName(QLatin1String(descricao));
    c.botao->SetName(QLatin1String(botao));
    c.descricao->SetBounds(106, y + 16, 320, 22);
    return c;
}

} // namespace

TFormConsultaOP::TFormConsultaOP(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormConsultaOP"));
    SetCaption(QStringLiteral("Consulta Ordem de Produção"));
    SetKeyPreview(true);
    resize(1000, 680);

    ToolBar1 = kv::BarraPadrao(this, {}, 90, 36);
    ToolButton3 = new TToolButton(ToolBar1, QStringLiteral("ToolButton3"), QStringLiteral("&Selecionar"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    PanelTitulo = kv::PainelTituloEm(this, QString::fromUtf8(kv::TituloConsultaOP));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabFiltros = new TTabSheet(PageControl1, QStringLiteral("Filtros"));
    TabResultado = new TTabSheet(PageControl1, QStringLiteral("Resultado"));

    QWidget *f = TabFiltros;
    kv::RotuloEm(f, "Cod. O.P ", 8, 8);
    EditOPCod = new TEdit(f);
    EditOPCod->SetName(QStringLiteral("EditOPCod"));
    EditOPCod->SetBounds(8, 24, 90, 22);
    (new TCompCtrl(EditOPCod))->AceitarDigitos();
    const kv::CodigoBusca fun =
        codigoFiltro(f, "Funcionário", 52, kv::ProvedorFuncionarioOP(), "EditFunCod", "EditFunDes", "bbFun");
    EditFunCod = fun.codigo;
    EditFunDes = fun.descricao;
    bbFun = fun.botao;
    // The raw-material and produced-item providers take CodigoEmpresa when the screen is built.
    const kv::CodigoBusca mp = codigoFiltro(f, "Matéria-Prima", 96, kv::ProvedorMateriaPrimaOP(CodigoEmpresa),
                                            "EditMPCod", "EditMPDes", "bbMP");
    EditMPCod = mp.codigo;
    EditMPDes = mp.descricao;
    bbMP = mp.botao;
    const kv::CodigoBusca opi = codigoFiltro(f, "Item Produzido", 140, kv::ProvedorProdutoOP(CodigoEmpresa),
                                             "EditOPICod", "EditOPIDes", "bbOPI");
    EditOPICod = opi.codigo;
    EditOPIDes = opi.descricao;
    bbOPI = opi.botao;

    auto *ordem = new TGroupBox(f, QStringLiteral("Ordenar por"));
    ordem->SetName(QStringLiteral("GroupBoxOrdem"));
    ordem->SetBounds(460, 8, 240, 56);
    cbOrdem = new TComboBox(ordem);
    cbOrdem->SetName(QStringLiteral("cbOrdem"));
    // Index 0 orders by launch date and 1 by order code; Filtro passes the index as ordenacao.
    cbOrdem->SetItems({QStringLiteral("Dt. Lanc."), QStringLiteral("Código OP")});
    cbOrdem->SetItemIndex(0);
    cbOrdem->SetBounds(8, 22, 120, 22);
    cbCresc = kv::CaixaEm(ordem, "cbCresc", "Crescente", 136, 24, 96);
    cbCresc->SetChecked(true);

    auto *periodo = new TGroupBox(f, QStringLiteral("Período"));
    periodo->SetName(QStringLiteral("GroupBoxPeriodo"));
    periodo->SetBounds(460, 72, 380, 84);
    CheckQData = kv::CaixaEm(periodo, "CheckQData", "Qualquer Data", 8, 20, 120);
    cbTipoDt = new TComboBox(periodo);
    cbTipoDt->SetName(QStringLiteral("cbTipoDt"));
    cbTipoDt->SetItems({QStringLiteral("Dt. Lanc.")});
    cbTipoDt->SetItemIndex(0);
    cbTipoDt->SetBounds(136, 18, 110, 22);
    Dti = kv::DataEm(periodo, "Dti", 8, 50);
    Dtf = kv::DataEm(periodo, "Dtf", 126, 50);

    clbOPSta = new TGroupBox(f, QStringLiteral("Status da Ordem de Produção"));
    clbOPSta->SetName(QStringLiteral("clbOPSta"));
    clbOPSta->SetBounds(460, 164, 240, 96);
    // One checkbox per status from kv::StatusConsultaOP, each checked at first and placed 24
    // pixels below the previous one. Each is named after the first two characters of its text.
    // Filtro sends the caption itself as the status value.
    for (int i = 0; i < kv::StatusConsultaOP().size(); ++i) {
        auto *c = new TCheckBox(clbOPSta, kv::StatusConsultaOP().at(i));
        c->SetName(QStringLiteral("CheckStatus") + kv::StatusConsultaOP().at(i).left(2));
        c->setGeometry(8, 20 + i * 24, 200, 20);
        c->SetChecked(true);
        CheckStatus << c;
    }

    // QOP gets no SQL here; its text comes from SqlConsultaOP on each search.
    kv::PreparaConsultaLeitura(QOP, DsOP, "QOP", QString());
    kv::PreparaConsultaLeitura(QOPI, DsOPI, "QOPI", kv::SqlItensConsultaOP());
    kv::PreparaConsultaLeitura(QOPIMP, DsOPIMP, "QOPIMP", kv::SqlMateriasPrimasConsultaOP());
    kv::PreparaConsultaLeitura(QOPIICP, DsOPIICP, "QOPIICP", kv::SqlItensCustoConsultaOP());
    kv::PreparaConsultaLeitura(QOPILote, DsOPILote, "QOPILote", kv::SqlLotesConsultaOP());
    // The batches of the order, shown for the item under the cursor.
    QOPILote.OnFilterRecord = [this](TDataSet *d, bool &aceita) {
        aceita = d->FieldByName(QStringLiteral("opiloteprocod"))->AsInteger() == m_produtoLotes;
    };
    QOPILote.SetFiltered(true);

    PageControl2 = new TPageControl(TabResultado);
    PageControl2->SetName(QStringLiteral("PageControl2"));
    PageControl2->SetAlign(alBottom);
    PageControl2->SetHeight(280);
    DBGridOP = gradeConsulta(TabResultado, "DBGridOP", DsOP,
                             {{"opcod", "Código"},
                              {"opcadhorario", "Dt. Lanc."},
                              {"opsta", "Status"},
                              {"opcadusuparcod", "Funcionário"},
                              {"pardes", "Nome"},
                              {"custo", "Custo Total"}});
    // The sixth column, "Custo Total", is hidden (columns count from 0).
    DBGridOP->Columns(5)->SetVisible(false);
    kv::BuscaPorTitulo(DBGridOP, QStringLiteral("Busca de NF"), QStringLiteral("NF não encontrada."));
    DBGridOPI = gradeConsulta(new TTabSheet(PageControl2, QStringLiteral("Itens Produção")), "DBGridOPI", DsOPI,
                              {{"opiprocod", "Código"},
                               {"prodes", "Produto"},
                               {"proref", "Referência"},
                               {"opiqtde", "Qtde "},
                               {"opiqtdeate", "Qtde Ate"},
                               {"opiqtdeperda", "Qtde. Perda"},
                               {"opiproacabqtde", "Qtde. Acabado"}});
    DBGridOPIMP = gradeConsulta(new TTabSheet(PageControl2, QStringLiteral("Matéria-Prima")), "DBGridOPIMP", DsOPIMP,
                                {{"opimpprocod", "Código"},
                                 {"prodes", "Produto"},
                                 {"proref", "Referência"},
                                 {"opimpqtde", "Qtde"},
                                 {"opimpreprocesso", "Reprocesso"}});
    DBGridOPIICP = gradeConsulta(new TTabSheet(PageControl2, QStringLiteral("Itens de Custo")), "DBGridOPIICP",
                                 DsOPIICP, {{"opiicpicpcod", "Código"}, {"icpdes", "Descrição"}, {"opiicpicpv", "Custo"}});
    auto *tabObs = new TTabSheet(PageControl2, QStringLiteral("Observação "));
    MemoObs = new TMemo(tabObs);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->SetAlign(alClient);
    MemoObs->SetReadOnly(true);
    DBGridOPILote = gradeConsulta(new TTabSheet(PageControl2, QStringLiteral("Lotes")), "DBGridOPILote", DsOPILote,
                                  {{"lotecod", "Lote"},
                                   {"lotedes", "Descrição"},
                                   {"lotepartida", "Partida"},
                                   {"opiloteuvemult", "Mult."},
                                   {"opiloteqtde", "Qtde. Atendida"},
                                   {"opiloteprocod", "Produto"}});

    QOP.AfterScroll = [this](TDataSet *d) { QOPAfterScroll(d); };
    QOPI.AfterScroll = [this](TDataSet *d) { QOPIAfterScroll(d); };
    OnShow = [this](TObject *s) { FormShow(s); };
    ToolButton3->OnClick = [this](TObject *s) { ToolButton3Click(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };

    // The screen opens on the filters and on the first detail tab.
    PageControl1->SetActivePageIndex(0);
    PageControl2->SetActivePageIndex(0);
}

TFormConsultaOP::~TFormConsultaOP()
{
    if (FormConsultaOP == this)
        FormConsultaOP = nullptr;
}

void TFormConsultaOP::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Both dates default to the server's current date. Inside ComAviso, a failure to read it
    // leaves the dates unchanged and the screen still opens.
    kv::ComAviso([this] {
        const QDate hoje = DataHoraServidor().date();
        Dti->SetDate(hoje);
        Dtf->SetDate(hoje);
    });
    PageControl2->SetActivePageIndex(0);
}

kv::FiltroConsultaOP TFormConsultaOP::Filtro() const
{
    kv::FiltroConsultaOP f;
    // The code filters are passed as raw text, so empty fields reach kv::SqlConsultaOP as empty
    // strings.
    f.ordem = EditOPCod->Text();
    f.funcionario = EditFunCod->Text();
    f.materiaPrima = EditMPCod->Text();
    f.produto = EditOPICod->Text();
    f.qualquerData = CheckQData->Checked();
    f.de = Dti->Date();
    f.ate = Dtf->Date();
    f.ordenacao = cbOrdem->ItemIndex();
    f.crescente = cbCresc->Checked();
    // Only checked statuses are collected; with every box unchecked, f.status is empty.
    for (const TCheckBox *c : CheckStatus)
        if (c->Checked())
            f.status << c->Caption();
    return f;
}

void TFormConsultaOP::ToolButton3Click(TObject *)
{
    // The detail queries and the observation are cleared first, so nothing from the previous
    // result stays visible if the new search fails.
    for (TQuery *q : {&QOPILote, &QOPIICP, &QOPIMP, &QOPI})
        q->Close();
    MemoObs->Clear();
    const bool aberta = kv::ComAviso([this] {
        const kv::ConsultaComValores c = kv::SqlConsultaOP(CodigoEmpresa, Filtro());
        kv::AbreComValores(QOP, c.texto, c.valores);
    });
    if (!aberta)
        return;
    // Reached only when the query opened: the order count goes to the third panel of StatusBar1.
    StatusBar1->Panels(2)->SetText(QStringLiteral("Numero de OPs: ") + QString::number(QOP.RecordCount()));
    PageControl1->SetActivePageIndex(1);
}

void TFormConsultaOP::QOPAfterScroll(TDataSet *DataSet)
{
    // An empty result gives order 0, and the details are opened with that key.
    const int ordem = DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("opcod"))->AsInteger();
    // Raw materials and cost items are closed here; they reopen when QOPI's handler runs for an
    // item.
    QOPIMP.Close();
    QOPIICP.Close();
    m_produtoLotes = 0;
    // The batches open before the items. When the items' handler runs, QOPILote is already active
    // with this order's rows, so its filter can be reapplied.
    kv::AbreComValores(QOPILote, kv::SqlLotesConsultaOP(), {ordem});
    kv::AbreComValores(QOPI, kv::SqlItensConsultaOP(), {ordem});
    // The observation is read with its own query for the order and shown as text.
    MemoObs->SetText(RetornaValor(kv::SqlObservacaoConsultaOP(), ordem).toString());
}

void TFormConsultaOP::QOPIAfterScroll(TDataSet *DataSet)
{
    const bool vazio = DataSet->IsEmpty();
    // The key is the item's (order, product) pair; an empty item list gives (0, 0).
    const QVariantList chave{vazio ? 0 : DataSet->FieldByName(QStringLiteral("opiopcod"))->AsInteger(),
                             vazio ? 0 : DataSet->FieldByName(QStringLiteral("opiprocod"))->AsInteger()};
    kv::AbreComValores(QOPIMP, kv::SqlMateriasPrimasConsultaOP(), chave);
    kv::AbreComValores(QOPIICP, kv::SqlItensCustoConsultaOP(), chave);
    // chave[1] is the item's product, and the batch filter is reapplied only while QOPILote is
    // open.
    m_produtoLotes = chave[1].toInt();
    if (QOPILote.Active())
        QOPILote.ApplyFilter();
}
