/*
 * Runs the screen that opens, follows and finishes a company's stock count. Header edits, the item
 * grid and the lot grid all show data held by Controle. tbAbrir opens a count, a rotating one
 * limited by the filters when cbParcial is ticked. tbGravar finishes it, zeroing empty quantities
 * when RGZerar asks. tbBuscar loads an earlier count. Each time Controle opens its lists, OnListas
 * runs listasAbertas, which makes the quantity columns editable or read only. Changes in the item
 * data source's state switch the toolbar between idle and working.
 */
#include "stock/TFrmCtrlContagemEst.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TGridCustomizado.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// Cleared by the destructor only while it still points at that instance.
TFrmCtrlContagemEst *FrmCtrlContagemEst = nullptr;

namespace {

// Read-only columns of a closed count.
constexpr TColor kCorSomenteLeitura = 0xBFFFFF;

// Builds a lookup SQL provider: tipo 1 gets the by-code statement, any other tipo gets the search
// statement.
TProvedorSQL provedor(const QString &porCodigo, const QString &busca)
{
    return [porCodigo, busca](QObject *, quint8 tipo, QString &sql) { sql = tipo == 1 ? porCodigo : busca; };
}

// Places a label on row 4 and, below it on row 20, a read-only edit bound to a field of the count
// record in DSCtrl.
TDBEdit *campoCabecalho(QWidget *pai, kv::ControleContagem &c, const char *nome, const char *campo, const char *rotulo,
                        int x, int largura)
{
    kv::RotuloEm(pai, rotulo, x, 4);
    TDBEdit *e = kv::EditDoCampo(pai, &c.DSCtrl, nome, campo, x, 20, largura);
    e->SetCharCase(ecNormal);
    e->SetReadOnly(true);
    return e;
}

// Enter in a list: the row is posted and the next one taken.
void proximaLinha(TDBGrid *grade, QChar &Key)
{
    // Only Enter is handled. It is cleared so the grid does not act on it too, and a pending edit
    // is posted before moving to the next row. With no active dataset the key is still swallowed.
    if (Key != QChar(VK_RETURN))
        return;
    Key = QChar();
    TDataSet *d = grade->DataSource()->DataSet();
    if (d && d->Active()) {
        d->CheckBrowseMode();
        d->Next();
    }
}

} // namespace

TFrmCtrlContagemEst::TFrmCtrlContagemEst(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FrmCtrlContagemEst"));
    SetCaption(QStringLiteral("Controle da Contagem de Estoque"));
    resize(1120, 860);

    // tbGravar carries the caption "Finalizar" and finishes the count.
    ToolBar1 = kv::BarraPadrao(this, {}, 110, 36);
    tbAbrir = new TToolButton(ToolBar1, QStringLiteral("tbAbrir"), QStringLiteral("&Abrir"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Finalizar"));
    tbBuscar = kv::BotaoPadrao(ToolBar1, "tbBuscar");
    tbImpListaProdutos =
        new TToolButton(ToolBar1, QStringLiteral("tbImpListaProdutos"), QStringLiteral("&Lista de Produtos"));
    tbImprInventario = new TToolButton(ToolBar1, QStringLiteral("tbImprInventario"), QStringLiteral("&Inventário"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    Panel5 = kv::PainelTituloEm(this, QString::fromUtf8(kv::TituloControleContagem));
    Panel5->SetName(QStringLiteral("Panel5"));

    auto *topo = new TPanel(this);
    topo->SetName(QStringLiteral("PanelTopo"));
    topo->SetAlign(alTop);
    topo->SetHeight(304);
    EditInvId = campoCabecalho(topo, Controle, "EditInvId", "inv_id", "Contagem", 8, 80);
    EditInvDt = campoCabecalho(topo, Controle, "EditInvDt", "inv_dt", "Data de Abertura", 100, 160);
    EditParDes = campoCabecalho(topo, Controle, "EditParDes", "pardes", "Usuário que Liberou", 272, 290);
    EditSituacao = campoCabecalho(topo, Controle, "EditSituacao", "situacao", "Situação", 574, 290);
    EditUltCont = campoCabecalho(topo, Controle, "EditUltCont", "inv_ultcont", "Ultima Contagem", 876, 120);

    // RGZerar index 1 zeroes the stock of products left without a count when finishing; index 0
    // leaves it.
    cbParcial = kv::CaixaEm(topo, "cbParcial", "Inventário ROTATIVO", 8, 60, 240);
    RGZerar = kv::EscolhaEm(topo, "RGZerar", "Campos Vazios", {QStringLiteral("Não Zerar Estoque"),
                                                                QStringLiteral("Zerar Estoque")},
                            0, 272, 48, 420, 2);

    cbFiltros = new TGroupBox(topo, QStringLiteral("Filtros"));
    cbFiltros->SetName(QStringLiteral("cbFiltros"));
    cbFiltros->SetBounds(8, 96, 1090, 204);
    // The shared filter fields, plus the application and product lookups below, are read only by
    // FiltrosDaTela.
    Campos = std::make_unique<kv::CamposFiltroContagem>(cbFiltros);
    EditAppCod = kv::CodigoComLookup(
                     cbFiltros, "EditAppCod", "Aplicação", kv::ColunasFiltro[1], kv::LinhasFiltro[2],
                     TCriadorSQL(QStringLiteral("app"), QStringLiteral("appcod"), QStringLiteral("appdes")).Provedor())
                     .codigo;
    // By code it returns the description. The search lists saleable, in-line products with
    // packaging type 'P' that have stock in the current company, whose code is fixed into the text
    // when the screen is built.
    const kv::CodigoBusca pro = kv::CodigoComLookup(
        cbFiltros, "EditProCod", "Produto", kv::ColunasFiltro[2], kv::LinhasFiltro[2],
        provedor(QStringLiteral("select prodes from pro where procod =:0 "),
                 QStringLiteral("select procod as cod, prodes as Descrição, uvecodbar as codbar from pro join uve on "
                                "uveprocod = procod and uvetipo = 'P' join est on estprocod = procod and estempparcod = ")
                     + QString::number(CodigoEmpresa)
                     + QStringLiteral(" where estdispven = 'S' and estforalinha = 'N' and cast(prodes as varchar(254)) "
                                      "like :0 order by prodes")));
    // FiltrosDaTela passes the description edit's text as the product list next to the single
    // code.
    pro.lookup->MultiSelecao = true;
    EditProCod = pro.codigo;
    EditProDes = pro.descricao;
    bbSelecionar = new TBitBtn(topo, QStringLiteral("Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    // Hidden from view, although its click and its enabling are still wired.
    bbSelecionar->setVisible(false);

    // The lot grid takes the bottom 180 pixels, and the item grid fills what is left.
    DBGridLote = kv::GradeEm(this, "DBGridLote", &Controle.DsLoteInv, 0, 0, 100, 100,
                             {{"illotecod", "Código"},
                              {"lotedes", "Descrição"},
                              {"lotepartida", "Partida"},
                              {"ilqtde1", "Contagem 1"},
                              {"ilqtde2", "Contagem 2"},
                              {"ilqtdecont", "Contábil"},
                              {"difcontagem", "Dif. Contagens"},
                              {"estloteqtde", "Qtde Estoque"},
                              {"ildifestoque", "Dif. Estoque"}});
    DBGridLote->SetAlign(alBottom);
    DBGridLote->SetHeight(180);
    DBGrid1 = kv::GradeEm(this, "DBGrid1", &Controle.DsItemInv, 0, 0, 100, 100,
                          {{"i_proid", "Código"},
                           {"prodes", "Descrição"},
                           {"uvedes", "Embalagem"},
                           {"proref", "Referência"},
                           {"uvecodbar", "Cod.barras"},
                           {"i_qtde1", "Contagem 1"},
                           {"i_qtde2", "Contagem 2"},
                           {"i_qtdecont", "Contábil"},
                           {"dif_contagem", "Dif. Contagens"},
                           {"estqtde", "Qtde Estoque"},
                           {"i_dif_estoque", "Dif. estoque"},
                           {"i_dif_estoque_cont", "Dif. estoque cont."},
                           {"nomeusu1", "Usuário Contagem 1"},
                           {"nomeusu2", "Usuário Contagem 2"},
                           {"i_estqtde", "Estoque na Aplicação"},
                           {"i_estqtdebloq", "Bloqueado na Aplicação"},
                           {"i_estqtdepend", "Pendente na Aplicação"},
                           {"i_estqtderes", "Reservado na Aplicação"},
                           {"i_estqtdiverg", "Divergente na Aplicação"}});
    DBGrid1->SetAlign(alClient);

    Controle.OnListas = [this] { listasAbertas(); };
    // Idle means no active item list, or an empty one, so loading a count with items disables the
    // opening controls.
    Controle.DsItemInv.OnStateChange = [this](TDataSource *) {
        HabilitaTela(!Controle.QItemInv.Active() || Controle.QItemInv.IsEmpty());
    };

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    tbAbrir->OnClick = [this](TObject *s) { tbAbrirClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImpListaProdutos->OnClick = [this](TObject *s) { tbImpListaProdutosClick(s); };
    tbImprInventario->OnClick = [this](TObject *s) { tbImprInventarioClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    cbParcial->OnClick = [this](TObject *s) { cbParcialClick(s); };
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    DBGrid1->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid1KeyPress(s, k); };
    DBGridLote->OnKeyPress = [this](TObject *s, QChar &k) { DBGridLoteKeyPress(s, k); };
    // Clicking a column title searches within that column, but only for columns bound to a field.
    DBGrid1->OnTitleClick = [](TColumn *coluna) {
        if (coluna->Field())
            LocalizaNaColuna(coluna);
    };
    kv::BuscaPorTitulo(DBGridLote, QStringLiteral("Busca de Lote"), QStringLiteral("Lote não encontrado."));
    // Matches the filter group's visibility to the box's initial state.
    cbParcialClick(nullptr);
}

TFrmCtrlContagemEst::~TFrmCtrlContagemEst()
{
    if (FrmCtrlContagemEst == this)
        FrmCtrlContagemEst = nullptr;
}

void TFrmCtrlContagemEst::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // An open count, if any, is shown at once and leaves the screen working; with none,
    // ContagemAberta gives 0 and the screen is idle.
    const int aberta = kv::ControleContagem::ContagemAberta(CodigoEmpresa);
    HabilitaTela(aberta == 0);
    Controle.Mostra(aberta);
}

void TFrmCtrlContagemEst::FormClose(TObject *Sender, TCloseAction &Action)
{
    Controle.QCtrl.Close();
    Controle.QItemInv.Close();
    TFormBase::FormClose(Sender, Action);
}

void TFrmCtrlContagemEst::HabilitaTela(bool ocioso)
{
    tbAbrir->setEnabled(ocioso);
    tbBuscar->setEnabled(ocioso);
    cbFiltros->setEnabled(ocioso);
    cbParcial->setEnabled(ocioso);
    bbSelecionar->setEnabled(ocioso);
    // Finishing needs a working screen and a count still open; the inventory print is always
    // available.
    tbGravar->setEnabled(!ocioso && Controle.Aberta());
    tbImpListaProdutos->setEnabled(!ocioso);
    tbImprInventario->setEnabled(true);
}

kv::FiltrosContagem TFrmCtrlContagemEst::FiltrosDaTela() const
{
    kv::FiltrosContagem f;
    // The filters are a rotating count's: a full count covers every product,
    // whatever was typed into them while the box was ticked.
    if (!cbParcial->Checked())
        return f;
    // Only a ticked box reaches here, so the typed filters apply.
    Campos->Le(f);
    f.aplicacao = EditAppCod->Text().trimmed();
    f.produto = EditProCod->Text().trimmed();
    f.produtos = EditProDes->Text();
    return f;
}

void TFrmCtrlContagemEst::listasAbertas()
{
    // Count 1 and the accounting quantity are typed only while the count is
    // open; a closed count is shown read only.
    const bool aberta = Controle.Aberta();
    Controle.DsItemInv.AutoEdit = aberta;
    Controle.DsLoteInv.AutoEdit = aberta;
    for (TDBGrid *grade : {DBGrid1, DBGridLote}) {
        grade->SetReadOnly(!aberta);
        for (int i = 0; i < grade->ColumnCount(); ++i) {
            TColumn *coluna = grade->Columns(i);
            const QString campo = coluna->FieldName();
            const bool editavel = aberta
                                  && (campo == QLatin1String("i_qtde1") || campo == QLatin1String("i_qtdecont")
                                      || campo == QLatin1String("ilqtde1") || campo == QLatin1String("ilqtdecont"));
            coluna->SetReadOnly(!editavel);
            // Colour marks the count 1 and accounting columns of both grids. Count 2 columns are
            // never editable here, and "i_qtde1" matches the "qtde1" ending just as "ilqtde1"
            // does.
            if (campo.endsWith(QLatin1String("qtde1")) || campo.endsWith(QLatin1String("qtdecont")))
                coluna->SetColor(aberta ? clWindow : kCorSomenteLeitura);
        }
    }
    // Applies the same idle rule as a state change, now for the freshly opened lists.
    HabilitaTela(!Controle.QItemInv.Active() || Controle.QItemInv.IsEmpty());
}

void TFrmCtrlContagemEst::tbAbrirClick(TObject *)
{
    // Filters are copied before Abre so that a rotating count uses what is on screen.
    try {
        Controle.Filtros = FiltrosDaTela();
        Controle.Abre(cbParcial->Checked());
    } catch (const EAbort &) {
        // An abort passes through silently; library errors are shown as a message, and any other
        // exception propagates.
        throw;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
    }
}

void TFrmCtrlContagemEst::tbGravarClick(TObject *)
{
    // Passes true only for the "Zerar Estoque" choice.
    Controle.Finaliza(RGZerar->ItemIndex() == 1);
    // After a closing the screen is idle while the lists keep showing the
    // count, read only.
    HabilitaTela(!Controle.Aberta());
}

void TFrmCtrlContagemEst::tbBuscarClick(TObject *)
{
    // Lists the current company's counts, newest first, with the status codes AB, FA and FN
    // spelled out; the typed text is matched against the count id as text.
    const QString sql =
        QStringLiteral("select inv_id,inv_empparcod,inv_dt,pardes,cast(case when inv_sta='AB' then 'Contagem Aberta' "
                       "when inv_sta='FA' then 'Contagem Finalizada e Aplicada' when inv_sta='FN' then 'Contagem "
                       "Finalizada e Não Aplicada'  else '' end as varchar(60)) as situacao from inventario join par on "
                       "inv_usrid=parcod and cast(inv_id as varchar(254)) like :0 and inv_empparcod =")
        + QString::number(CodigoEmpresa) + QStringLiteral(" order by inv_id desc");
    // Only a chosen row reloads the lists, for the count it placed in DSCtrl.
    if (Pesquisa(sql, &Controle.DSCtrl, nullptr, true))
        Controle.Mostra(Controle.Contagem());
}

void TFrmCtrlContagemEst::tbImpListaProdutosClick(TObject *)
{
    Controle.ImprimeListaProdutos();
}

void TFrmCtrlContagemEst::tbImprInventarioClick(TObject *)
{
    Controle.ImprimeInventario();
}

void TFrmCtrlContagemEst::cbParcialClick(TObject *)
{
    // Only hidden: what was typed comes back when it is ticked again.
    cbFiltros->setVisible(cbParcial->Checked());
}

void TFrmCtrlContagemEst::bbSelecionarClick(TObject *)
{
    // Rebuilds the lists with the current filters without opening a new count.
    Controle.Filtros = FiltrosDaTela();
    Controle.MontaConsultas();
}

void TFrmCtrlContagemEst::DBGrid1KeyPress(TObject *, QChar &Key)
{
    proximaLinha(DBGrid1, Key);
}

void TFrmCtrlContagemEst::DBGridLoteKeyPress(TObject *, QChar &Key)
{
    proximaLinha(DBGridLote, Key);
}
