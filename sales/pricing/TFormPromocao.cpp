/*
 * Maintains promotions. The screen has a header (validity, description, type, value type, general
 * value and status), fourteen scope conditions each made of a code and its lookup, and, for a
 * per-product promotion, items typed in an entry panel and listed in a grid. CriarDataSource
 * creates TDMPromocao, whose QPro holds the promotion and QIPromocao its items, and binds every
 * control to them. Toolbar actions run through comAviso. Gravar posts the promotion, writes it and
 * its items in one transaction, and informs the representatives only after the commit. Conditions,
 * type and items change only while a promotion is being inserted; a promotion already used in
 * orders is changed by copying it.
 */
#include "sales/pricing/TFormPromocao.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "core/ValidarCampo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "sales/orders/RotinasPedido.h"
#include "sales/pricing/FiltrosPreco.h"
#include "sales/pricing/TDMPromocao.h"
#include "shell/MensagensInternas.h"

#include <QApplication>
#include <QDate>
#include <QVariantList>

#include <functional>

// The open screen, if any; the destructor clears it only while it still points at this instance.
TFormPromocao *FormPromocao = nullptr;

namespace {

TField *campoPromo(TDataSet *ds, const char *nome)
{
    return ds->FieldByName(QString::fromLatin1(nome));
}

// The scope conditions: the column, the caption and the lookup's two
// statements (by code, search).
struct DefinicaoCondicao {
    // campo is the promotion column and nome builds the control names. porCodigo and busca take
    // the code or the search text as :0.
    const char *campo, *rotulo, *nome, *porCodigo, *busca;
};

// The order here must match the order of the description columns in sqlDescricoes.
// preencheDescricoes hands the description boxes over in this order, so a new condition needs a
// row here and a column there, at the same position.
const DefinicaoCondicao condicoes[] = {
    {"promempparcod", "Empresa", "Emp",
     "Select pardes from par join emp on parcod = :0 and parcod = empparcod Order By pardes",
     "select parcod,pardes as Descrição from par join emp on parcod = empparcod where pardes like :0 order by pardes"},
    {"promlivrocod", "Livro de Preço", "LP", "select lpdes from lp where lpcod=:0 order by lpdes",
     "select lpcod,lpdes as Descrição from lp where lpdes like :0 order by lpdes"},
    {"promloccod", "Localidade", "Loc", "select locdes from loc where loccod=:0",
     "select loccod,locdes as Descrição from loc where locdes like :0 order by locdes"},
    {"promsupparcod", "Supervisor", "Sup",
     "select pardes from par join supervisor on supparcod = parcod and parsit = 'A' where parcod = :0",
     "select parcod,pardes as Descrição from par join supervisor on supparcod = parcod and parsit = 'A' "
     "where pardes like :0 order by pardes"},
    {"promrcaparcod", "RCA", "RCA",
     "select pardes from par join rca on rcaparcod = parcod and parsit = 'A' where parcod = :0",
     "select parcod,pardes as Descrição from par join rca on rcaparcod = parcod and parsit = 'A' "
     "where pardes like :0 order by pardes"},
    {"promracod", "Ramo de Atividade", "RA", "select rades from ra where racod=:0 ",
     "select racod,rades as Descrição from ra where rades like :0 order by rades"},
    {"promcliparcod", "Cliente", "Cli",
     "select pardes from par join cli on cliparcod = parcod and parsit = 'A' where parcod = :0",
     "select parcod,pardes as Descrição,parfan as Fantasia,parcnpjcpf as CNPJ from par join cli on cliparcod = "
     "parcod and parsit = 'A' where pardes like :0 order by pardes"},
    {"promplpgcod", "Plano", "Plpg", "select plpgdes from plpg where plpgcod = :0",
     "select plpgcod,plpgdes as Descrição from plpg where plpgdes like :0 order by plpgdes"},
    {"promtccod", "Cobrança", "Tc", "select tcdes from tc where tccod = :0",
     "select tccod,tcdes as Descrição from tc where tcdes like :0 order by tcdes"},
    {"promdeppcod", "Departamento", "Depp", "select deppdes from depp where deppcod=:0 order by deppdes",
     "select deppcod,deppdes as Descrição from depp where deppdes like :0 order by deppdes"},
    {"promsecpcod", "Seção", "Secp", "select secpdes from secp where secpcod=:0 order by secpdes",
     "select secpcod,secpdes as Descrição from secp where secpdes like :0 order by secpdes"},
    {"promcatcod", "Categoria", "Cat", "select catdes from cat where catcod=:0 order by catdes",
     "select catcod,catdes as Descrição from cat where catdes like :0 order by catdes"},
    {"promscatcod", "SubCategoria", "Scat", "select scatdes from scat where scatcod=:0 order by scatdes",
     "select scatcod,scatdes as Descrição from scat where scatdes like :0 order by scatdes"},
    {"promgrupoclicod", "Grupo Cliente", "GrupoCli", "select cg_descricao from cliente_grupo where cg_codigo = :0 ",
     "select cg_codigo,cg_descricao as Descrição from cliente_grupo where cg_descricao like :0 "
     "order by cg_descricao"},
};

// The descriptions of the fourteen conditions of one promotion, in order.
const char *const sqlDescricoes =
    "select (select pardes from par where parcod = promempparcod), (select lpdes from lp where lpcod = promlivrocod), "
    "(select locdes from loc where loccod = promloccod), (select pardes from par where parcod = promsupparcod), "
    "(select pardes from par where parcod = promrcaparcod), (select rades from ra where racod = promracod), "
    "(select pardes from par where parcod = promcliparcod), (select plpgdes from plpg where plpgcod = promplpgcod), "
    "(select tcdes from tc where tccod = promtccod), (select deppdes from depp where deppcod = promdeppcod), "
    "(select secpdes from secp where secpcod = promsecpcod), (select catdes from cat where catcod = promcatcod), "
    "(select scatdes from scat where scatcod = promscatcod), "
    "(select cg_descricao from cliente_grupo where cg_codigo = promgrupoclicod) from promocao where promcod = :0";

// A typed amount ("1.234,5"); empty or unreadable reads as 0.
kv::Decimal numeroDigitado(const QString &texto)
{
    kv::Decimal v;
    if (!kv::LeNumeroDigitado(texto.trimmed(), &v))
        return {};
    return v;
}

// Runs an action of the toolbar; a refusal is shown as a warning and the
// promotion stays as it was. A refusal tied to a field focuses its control
// (`foco` for a field shown by no data-aware control).
bool comAviso(const std::function<void()> &acao, const std::function<void(TField *)> &foco = {})
{
    try {
        acao();
        return true;
    } catch (const EAbort &) {
        // Given up, or already told.
        return false;
    } catch (const TExcecaoDataSet &e) {
        // foco runs only when it is given and the error names a field, and it runs before
        // TratarExcecaoDataSet reports the error.
        if (foco && e.Campo())
            foco(e.Campo());
        TratarExcecaoDataSet(e, nullptr);
        return false;
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        return false;
    }
}

} // namespace

TFormPromocao::TFormPromocao(QWidget *parent) : TFormCRUD(parent)
{
    SetName(QStringLiteral("FormPromocao"));
    SetCaption(QStringLiteral("Administração de Promoção"));
    resize(900, 640);

    PanelTitulo = new TPanel(this, QStringLiteral("ADMINISTRAÇÃO DE PROMOÇÃO [v26.08.03.01]"));
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(28);
    // Its caption, Ativar or Desativar, follows the status of the record shown.
    tbAtivarDesativar = new TToolButton(ToolBar1, QStringLiteral("tbAtivarDesativar"), QStringLiteral("A&tivar"));
    // This screen neither prints nor lists.
    for (TToolButton *b : {tbImprimir, tbListagem, tbAjuda})
        b->setVisible(false);

    auto *cabecalho = new TPanel(this);
    cabecalho->SetName(QStringLiteral("PanelCabecalho"));
    cabecalho->SetAlign(alTop);
    cabecalho->SetHeight(130);
    PanelCodigo = new TPanel(cabecalho, QStringLiteral(" Código => "));
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(8, 4, 180, 24);
    kv::RotuloEm(cabecalho, QStringLiteral("Vigência"), 200, 4);
    // The date pickers share the second row and show day/month/year. They are bound to no field:
    // MudouRegistro copies the dates in, and Gravar copies them back to the record.
    const auto data = [cabecalho](const char *nome, int x) {
        auto *d = new TDateTimePicker(cabecalho);
        d->SetName(QString::fromLatin1(nome));
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->SetBounds(x, 22, 110, 22);
        return d;
    };
    DTPini = data("DTPini", 200);
    DTPfim = data("DTPfim", 316);
    kv::RotuloEm(cabecalho, QStringLiteral("Descrição"), 8, 50);
    // There is no data source yet; CriarDataSource binds this and the other data-aware controls.
    DBEditDescricao = kv::EditDoCampo(cabecalho, nullptr, "DBEditDescricao", "promdes", 8, 68, 420);
    DBEditDescricao->SetMaxLength(100);
    DBRadioGroupTipo = new TDBRadioGroup(cabecalho, QStringLiteral("Tipo"));
    DBRadioGroupTipo->SetName(QStringLiteral("DBRadioGroupTipo"));
    DBRadioGroupTipo->SetItems({QStringLiteral("Geral"), QStringLiteral("Por Produto")});
    // G marks a general promotion; AjustarTipo and Gravar test for it.
    DBRadioGroupTipo->SetValues({QStringLiteral("G"), QStringLiteral("P")});
    DBRadioGroupTipo->SetDataField(QStringLiteral("promtipo"));
    DBRadioGroupTipo->SetBounds(440, 4, 130, 70);
    DBRadioGroupTipoValor = new TDBRadioGroup(cabecalho, QStringLiteral("Tipo do Valor"));
    DBRadioGroupTipoValor->SetName(QStringLiteral("DBRadioGroupTipoValor"));
    DBRadioGroupTipoValor->SetItems(
        {QStringLiteral("Percentual (%)"), QStringLiteral("Percentual Aplicado (%)"), QStringLiteral("Preço Fixo (R$)")});
    // F is a fixed price. EditValorKeyUp treats P and A alike, as a percentage off the table
    // price.
    DBRadioGroupTipoValor->SetValues({QStringLiteral("P"), QStringLiteral("A"), QStringLiteral("F")});
    DBRadioGroupTipoValor->SetDataField(QStringLiteral("promtipovalor"));
    DBRadioGroupTipoValor->SetBounds(580, 4, 190, 90);
    LabelValor = kv::RotuloEm(cabecalho, QStringLiteral("Valor/%"), 440, 80, 80);
    DBEditValor = kv::EditDoCampo(cabecalho, nullptr, "DBEditValor", "promvalor", 440, 98, 100);
    DBCheckBoxAtiva = new TDBCheckBox(cabecalho, QStringLiteral("Ativa"));
    DBCheckBoxAtiva->SetName(QStringLiteral("DBCheckBoxAtiva"));
    DBCheckBoxAtiva->SetDataField(QStringLiteral("promsta"));
    DBCheckBoxAtiva->SetValueChecked(QStringLiteral("A"));
    DBCheckBoxAtiva->SetValueUnchecked(QStringLiteral("I"));
    DBCheckBoxAtiva->SetReadOnly(true);
    DBCheckBoxAtiva->SetBounds(780, 10, 80, 22);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    tsCondicoesGerais = new TTabSheet(PageControl1, QStringLiteral("Condições Gerais"));
    tsCondicoesGerais->SetName(QStringLiteral("tsCondicoesGerais"));
    tsPromocaoProduto = new TTabSheet(PageControl1, QStringLiteral("Promoção por Produto"));
    tsPromocaoProduto->SetName(QStringLiteral("tsPromocaoProduto"));
    // Rows are 26 pixels apart starting from 8, so the fourteenth row sits at 346.
    int y = 8;
    for (const DefinicaoCondicao &d : condicoes) {
        const QString nome = QString::fromLatin1(d.nome);
        kv::RotuloEm(tsCondicoesGerais, QString::fromUtf8(d.rotulo), 8, y + 3);
        Condicao c;
        // Control names come from nome: Emp, for example, gives DBEditEmpCod, bbEmp and
        // EditEmpDes. Condicoes keeps the table's order, which CriarDataSource relies on by index.
        c.codigo = kv::EditDoCampo(tsCondicoesGerais, nullptr, ("DBEdit" + nome + "Cod").toLatin1().constData(),
                                   d.campo, 130, y, 70);
        c.botao = kv::BotaoBusca(tsCondicoesGerais, ("bb" + nome).toLatin1().constData(), 204, y);
        c.descricao = kv::CaixaDescricao(tsCondicoesGerais, ("Edit" + nome + "Des").toLatin1().constData(), 232, y,
                                         360);
        Condicoes << c;
        y += 26;
    }

    PanelProduto = new TPanel(tsPromocaoProduto);
    PanelProduto->SetName(QStringLiteral("PanelProduto"));
    PanelProduto->SetAlign(alTop);
    PanelProduto->SetHeight(56);
    QWidget *p = PanelProduto;
    // Each panel edit gets its caption directly above it, at the same x and width.
    const auto entrada = [p](const char *nome, const QString &rotulo, int x, int largura, bool somenteLeitura) {
        kv::RotuloEm(p, rotulo, x, 4, largura);
        auto *e = new TEdit(p);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, 22, largura, 22);
        e->SetReadOnly(somenteLeitura);
        return e;
    };
    EditProCod = entrada("EditProCod", QStringLiteral("Produto"), 8, 60, false);
    bbPro = kv::BotaoBusca(p, "bbPro", 70, 22);
    EditProDes = kv::CaixaDescricao(p, "EditProDes", 96, 22, 220);
    EditUveCod = entrada("EditUveCod", QStringLiteral("Embalagem"), 324, 50, false);
    bbUVE = kv::BotaoBusca(p, "bbUVE", 376, 22);
    EditUveDes = kv::CaixaDescricao(p, "EditUveDes", 402, 22, 130);
    EditValor = entrada("EditValor", QStringLiteral("Valor"), 540, 80, false);
    // Read-only: the table value comes from CarregarDadosDoItem and the final value from
    // EditValorKeyUp.
    EditValorTabela = entrada("EditValorTabela", QStringLiteral("Valor tabela"), 628, 80, true);
    EditValorFinal = entrada("EditValorFinal", QStringLiteral("Valor Final"), 716, 80, true);
    DBGridProdutos = new TDBGrid(tsPromocaoProduto);
    DBGridProdutos->SetName(QStringLiteral("DBGridProdutos"));
    DBGridProdutos->SetAlign(alClient);
    // Read-only: an item is changed by double-clicking it into the panel or by retyping its
    // product.
    DBGridProdutos->SetReadOnly(true);

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
    tbAtivarDesativar->OnClick = [this](TObject *s) { tbAtivarDesativarClick(s); };
    DBRadioGroupTipo->OnClick = [this](TObject *) { AjustarTipo(); };
    // Entering the value edit first looks up the table price for the typed product and packaging.
    EditValor->OnEnter = [this](TObject *s) {
        EntraCampo(s);
        CarregarDadosDoItem();
    };
    EditValor->OnExit = [](TObject *s) { SaiCampo(s); };
    // Enter (code 13) stores the item and is swallowed; every other key goes through the
    // digits-only filter.
    EditValor->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            AdicionarItem();
            return;
        }
        SoNumero(k);
    };
    // Each key release recalculates the final value from the text typed so far.
    EditValor->OnKeyUp = [this](TObject *, quint16 &, TShiftState) { EditValorKeyUp(); };
    EditUveCod->OnExit = [this](TObject *s) { EditUveCodExit(s); };
    DBGridProdutos->OnDblClick = [this](TObject *s) { DBGridProdutosDblClick(s); };
    // Capitals without accents and Enter to the next control everywhere but
    // in the value edit, whose Enter stores the item.
    OnKeyPress = [this](TObject *s, QChar &k) {
        if (!EditValor->hasFocus())
            FormKeyPress(s, k);
    };
    // Leaving the entry panel for another control of the screen forgets a
    // half-typed item; a message box over the screen does not.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *depois) {
        if (antes && depois && depois->window() == this && PanelProduto->isAncestorOf(antes) &&
            !PanelProduto->isAncestorOf(depois))
            LimparPainel();
    });
    // The CRUD state calls back on each record shown and on each change of state.
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { MudouRegistro(d); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { MudouEstado(e); };
    PageControl1->SetActivePage(tsCondicoesGerais);
}

TFormPromocao::~TFormPromocao()
{
    if (FormPromocao == this)
        FormPromocao = nullptr;
}

TDataSource *TFormPromocao::CriarDataSource()
{
    // The data module is created here and owned by the form. Its promotion source feeds every
    // header and condition control.
    m_dm = new TDMPromocao(this);
    TDataSource *fonte = &m_dm->DsPro;
    DBEditDescricao->SetDataSource(fonte);
    DBEditValor->SetDataSource(fonte);
    DBRadioGroupTipo->SetDataSource(fonte);
    DBRadioGroupTipoValor->SetDataSource(fonte);
    DBCheckBoxAtiva->SetDataSource(fonte);
    // Condicoes and condicoes share indices, so each code edit gets the lookup statements of its
    // own row.
    for (int i = 0; i < Condicoes.size(); ++i) {
        const DefinicaoCondicao &d = condicoes[i];
        Condicoes[i].codigo->SetDataSource(fonte);
        new TCriadorLookup(Condicoes[i].codigo, {Condicoes[i].descricao}, Condicoes[i].botao,
                           kv::ProvedorFixo(QString::fromUtf8(d.porCodigo), QString::fromUtf8(d.busca)));
    }
    DBGridProdutos->SetDataSource(&m_dm->DsIPromocao);
    kv::AdicionaColunas(DBGridProdutos, {{"promiprocod", "Cód.Pro", 60},
                                         {"prodes", "Produto", 220},
                                         {"promiuvecod", "Cod. Emb.", 60},
                                         {"uvedes", "Embalagem", 120},
                                         {"promivalortab", "Valor Tab.", 80},
                                         {"promivalor", "Valor", 80},
                                         {"promivalorfinal", "Valor Final", 80}});

    // Leaving the product, or choosing one, runs its lookup and, with a
    // product found, the check for its item. The binders call these
    // handlers (with the code edit as Sender when it is left).
    bbPro->OnClick = [this](TObject *s) {
        // The item check runs only when the lookup left a description in place, that is, when the
        // code named a product.
        m_lookupProduto->ExecutarLookup(s);
        if (!EditProDes->Text().trimmed().isEmpty())
            VerificarItemExistente();
    };
    bbUVE->OnClick = [this](TObject *s) {
        // Packagings belong to a product, so without a typed product there is nothing to search.
        if (produtoDigitado() <= 0) {
            Mensagem(QStringLiteral("Selecione o produto"), 4);
            return;
        }
        if (m_lookupEmbalagem->ExecutarLookup(s))
            VerificarItemExistente();
    };
    m_lookupProduto = new TCriadorLookup(
        EditProCod, {EditProDes}, bbPro,
        kv::ProvedorFixo(QStringLiteral("select prodes from pro where procod = :0"),
                         QStringLiteral("select procod as Código,prodes as Descrição from pro where prodes like :0 "
                                        "order by prodes")));
    m_lookupProduto->DefinirDependentes({EditUveCod, EditUveDes});
    // The packagings are those of the typed product.
    m_lookupEmbalagem = new TCriadorLookup(EditUveCod, {EditUveDes}, bbUVE, [this](QObject *, quint8 tipo, QString &sql) {
        // The product code comes from toInt, so what is appended to both statements is a number: 0
        // when the code is empty or not numeric. Type 1 is the by-code statement and type 2 the
        // search, as in the condition table.
        const QString produto = QString::number(produtoDigitado());
        if (tipo == 1)
            sql = QStringLiteral("select uvedes from uve where uvecod = :0 and uveprocod = ") + produto;
        else if (tipo == 2)
            sql = QStringLiteral("select uvecod,uvedes as Descrição from uve where uvedes like :0 and uveprocod = ") +
                  produto + QStringLiteral(" order by uvedes");
    });
    (new TCompCtrl(DBEditDescricao))->AceitarMaiusculasSemAcento();
    (new TCompCtrl(DBEditValor))->AceitarNumeros();

    // Type changes come from the user and from any record shown.
    fonte->OnDataChange = [this](TDataSource *, TField *campo) {
        if (!campo || campo->FieldName() == QLatin1String("promtipo"))
            AjustarTipo();
    };
    return fonte;
}

int TFormPromocao::produtoDigitado() const
{
    // Empty or non-numeric text gives 0; callers treat zero or less as no product.
    return EditProCod->Text().trimmed().toInt();
}

void TFormPromocao::preencheDescricoes(int promocao)
{
    // One box per condition, in table order, matching the columns of sqlDescricoes.
    QList<QWidget *> descricoes;
    for (const Condicao &c : Condicoes)
        descricoes << c.descricao;
    PreencheControles(QString::fromLatin1(sqlDescricoes), promocao, descricoes);
}

void TFormPromocao::MudouRegistro(TDataSet *DataSet)
{
    MostraCodigo(this, DataSet);
    const int codigo = campoPromo(DataSet, "promcod")->AsInteger();
    preencheDescricoes(codigo);
    // Only a saved promotion sets the pickers; a new one keeps the dates that tbNovoClick put
    // there.
    if (codigo > 0) {
        DTPini->SetDate(campoPromo(DataSet, "promdtini")->AsDate());
        DTPfim->SetDate(campoPromo(DataSet, "promdtfim")->AsDate());
    }
    // The button offers the opposite of the status shown.
    tbAtivarDesativar->SetCaption(campoPromo(DataSet, "promsta")->AsString() == QLatin1String("A")
                                      ? QStringLiteral("Desativar")
                                      : QStringLiteral("Ativar"));
    AjustarTipo();
}

void TFormPromocao::MudouEstado(TEstadoTela estado)
{
    // A new promotion whose save failed is edited again with its insert
    // still pending: it is still being inserted.
    m_inserindo = estado == tetInsercao ||
                  (estado == tetAlteracao && m_dm && m_dm->QPro.UpdateStatus() == usInserted);
    // Copy and activate need a saved promotion on view: the screen must be consulting, the query
    // open, a row present and its code above zero.
    const bool salva = estado == tetConsulta && m_dm && m_dm->QPro.Active() && !m_dm->QPro.IsEmpty() &&
                       campoPromo(&m_dm->QPro, "promcod")->AsInteger() > 0;
    tbCopiar->SetEnabled(salva);
    tbAtivarDesativar->SetEnabled(salva);
    // The end date is editable during insertion and during alteration.
    DTPfim->setEnabled(estado != tetConsulta);
    // A saved promotion keeps its conditions and items: only its
    // description, general value and end change.
    DTPini->setEnabled(m_inserindo);
    for (const Condicao &c : Condicoes) {
        c.codigo->SetReadOnly(!m_inserindo);
        c.botao->SetEnabled(m_inserindo);
    }
    DBRadioGroupTipo->SetReadOnly(!m_inserindo);
    DBRadioGroupTipoValor->SetReadOnly(!m_inserindo);
    PanelProduto->setEnabled(m_inserindo);
}

void TFormPromocao::AjustarTipo()
{
    // With no open promotion, or no row, the promotion counts as per product: the items tab shows
    // and the general value is hidden.
    const bool geral = m_dm && m_dm->QPro.Active() && !m_dm->QPro.IsEmpty() &&
                       campoPromo(&m_dm->QPro, "promtipo")->AsString() == QLatin1String("G");
    tsPromocaoProduto->SetTabVisible(!geral);
    LabelValor->setVisible(geral);
    DBEditValor->setVisible(geral);
}

void TFormPromocao::tbNovoClick(TObject *)
{
    // Novo needs an open data set, and AbrirVazio provides one with no rows.
    if (!m_dm->QPro.Active())
        Controle()->AbrirVazio();
    Controle()->Novo();
    // The server clock sets the dates: the start takes the date and time, the end only the date.
    const QDateTime agora = DataHoraServidor();
    DTPini->SetDateTime(agora);
    DTPfim->SetDate(agora.date());
    DBEditDescricao->SetFocus();
}

void TFormPromocao::tbAlterarClick(TObject *)
{
    // A promotion used in orders is not changed. The user may copy it in mode 2, whose save
    // deactivates this promotion.
    if (m_dm->PromocaoUtilizada()) {
        if (Mensagem(QStringLiteral("Essa promoção já foi utilizada em pedidos de venda e não pode ser alterada.") +
                         QStringLiteral("\r\n") + QStringLiteral("Deseja criar uma cópia da promoção?"),
                     16) == mrYes)
            CopiarPromocao(2);
        return;
    }
    Controle()->Alterar();
}

// Saves the promotion and its items. Any error goes on to the caller, which is comAviso in
// tbGravarClick.
void TFormPromocao::Gravar()
{
    TDataSet *pro = &m_dm->QPro;
    // A save that does not go through gives the promotion and its items back
    // as typed, to be corrected and saved again as a first save.
    kv::TelaDigitada digitada(this, {&m_dm->QPro, &m_dm->QIPromocao});
    // The pickers are not data-aware, so their dates are copied into the record before the post.
    campoPromo(pro, "promdtini")->SetValue(DTPini->Date());
    campoPromo(pro, "promdtfim")->SetValue(DTPfim->Date());
    // Saving a mode 2 copy also deactivates the promotion it replaces.
    const bool substituindo = m_inserindo && m_modoCopia == 2;
    if (pro->State() == dsInsert || pro->State() == dsEdit)
        pro->Post();
    TControleTransacao::IniciarTransacao(this);
    try {
        // The promotion's cached changes go out first, inside the transaction, before the items
        // that take its key.
        if (pro->UpdatesPending())
            m_dm->QPro.ApplyUpdates();
        // A general promotion keeps no items, whatever was typed while it
        // was per product.
        if (campoPromo(pro, "promtipo")->AsString() == QLatin1String("G"))
            for (m_dm->QIPromocao.First(); !m_dm->QIPromocao.IsEmpty();)
                m_dm->QIPromocao.Delete();
        if (substituindo)
            ExecutaSQL(QStringLiteral("update promocao set promsta = 'I' where promcod = :0 "), m_promocaoCopiada);
        // GravaDetalheComChave gets the promotion's code field and the items' key field.
        GravaDetalheComChave(&m_dm->QIPromocao, campoPromo(pro, "promcod"),
                             campoPromo(&m_dm->QIPromocao, "promipromcod"));
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    // Cached changes are marked as applied only after the commit.
    m_dm->QPro.CommitUpdates();
    m_dm->QIPromocao.CommitUpdates();
    digitada.Gravada();
    // Calls the after-scroll handler, if one is set, for the saved record.
    if (pro->AfterScroll)
        pro->AfterScroll(pro);
    // The message belongs to the saved promotion and is sent only now that
    // it is committed.
    m_modoCopia = 0;
    m_promocaoCopiada = 0;
    EnviarAvisoRCAs();
}

void TFormPromocao::tbGravarClick(TObject *)
{
    comAviso([this] { Gravar(); },
             [this](TField *campo) {
                 // promdtini has no data-aware control, so a refusal about it focuses the start
                 // picker.
                 if (campo->FieldName() == QLatin1String("promdtini"))
                     DTPini->SetFocus();
             });
}

// Writes one internal message, with the description as subject and the validity as its first line,
// to the representatives chosen below.
void TFormPromocao::EnviarAvisoRCAs()
{
    TDataSet *pro = &m_dm->QPro;
    TMensagem mensagem;
    mensagem.Assunto = campoPromo(pro, "promdes")->AsString();
    mensagem.Texto[0] = QStringLiteral("Promoção valida de ") +
                        campoPromo(pro, "promdtini")->AsDate().toString(QStringLiteral("dd/MM/yyyy")) +
                        QStringLiteral(" até ") +
                        campoPromo(pro, "promdtfim")->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
    // Without a company the promotion holds in every company: every active
    // representative is told.
    TField *empresa = campoPromo(pro, "promempparcod");
    // Both parameters carry the company: the first for the null test, cast so that a null has a
    // type, and the second for the match. With company 3, only active representatives with rcaav S
    // whose company is 3 or none are told.
    const auto rcas = AbreConsulta(
        QStringLiteral("select rcaparcod from rca join par on parcod = rcaparcod and parsit = 'A' "
                       "where rcaav = 'S' and (cast(:0 as integer) is null or rca_fv_empparcod = :1 "
                       "or rca_fv_empparcod is null) order by rcaparcod"),
        QVariantList{empresa->IsNull() ? QVariant() : empresa->Value(),
                     empresa->IsNull() ? QVariant() : empresa->Value()});
    for (; !rcas->Eof(); rcas->Next())
        mensagem.AdicionaDestinatario(rcas->Fields()[0]->AsInteger());
    mensagem.Gravar();
}

void TFormPromocao::tbExcluirClick(TObject *)
{
    comAviso([this] {
        // Confirmation and the deletion itself are left to ExcluirComConfirmacao; its errors come
        // back through comAviso.
        ExcluirComConfirmacao(&m_dm->DsPro, campoPromo(&m_dm->QPro, "promdes")->AsString(),
                              QStringLiteral("a Política de Promoção"));
    });
}

void TFormPromocao::tbBuscarClick(TObject *)
{
    // The search matches the typed description pattern and lists code, description and status.
    Pesquisa(QStringLiteral("select promcod,promdes,promsta from promocao where promdes like :0 order by promdes"),
             &m_dm->DsPro, DBEditDescricao, true);
}

void TFormPromocao::tbCopiarClick(TObject *)
{
    CopiarPromocao(1);
}

// Copies the promotion shown into a new, unsaved one. Mode 1 is the toolbar copy, with " - CÓPIA"
// added to the description. Mode 2 comes from a refused alteration: it keeps the description and,
// on save, deactivates the original. Items are read from the database by the original's code
// before DuplicaRegistro, and only product, value and packaging are carried over.
void TFormPromocao::CopiarPromocao(int modo)
{
    TDataSet *pro = &m_dm->QPro;
    const int origem = campoPromo(pro, "promcod")->AsInteger();
    const QString descricao = campoPromo(pro, "promdes")->AsString();
    struct Item {
        QVariant produto, valor, embalagem;
    };
    QList<Item> itens;
    {
        const auto q = AbreConsulta(QStringLiteral("select * from promocaoi where promipromcod = :0"), origem);
        for (; !q->Eof(); q->Next())
            itens << Item{q->FieldByName(QStringLiteral("promiprocod"))->Value(),
                          q->FieldByName(QStringLiteral("promivalor"))->Value(),
                          q->FieldByName(QStringLiteral("promiuvecod"))->Value()};
    }
    DuplicaRegistro(&m_dm->DsPro, {}, QStringLiteral("select * from promocao where promcod = ") + QString::number(origem));
    m_modoCopia = modo;
    m_promocaoCopiada = origem;
    // Code 0 marks the copy as unsaved, and its status starts active whatever the original's
    // status was.
    campoPromo(pro, "promcod")->SetAsInteger(0);
    campoPromo(pro, "promdes")->SetAsString(modo == 1 ? descricao + QStringLiteral(" - CÓPIA") : descricao);
    campoPromo(pro, "promsta")->SetAsString(QStringLiteral("A"));
    for (const Item &i : itens) {
        m_dm->QIPromocao.Append();
        // The key stays 0 until the save gives the items the new promotion's key.
        campoPromo(&m_dm->QIPromocao, "promipromcod")->SetAsInteger(0);
        campoPromo(&m_dm->QIPromocao, "promiprocod")->SetValue(i.produto);
        campoPromo(&m_dm->QIPromocao, "promivalor")->SetValue(i.valor);
        campoPromo(&m_dm->QIPromocao, "promiuvecod")->SetValue(i.embalagem);
        m_dm->QIPromocao.Post();
    }
    // The copy has the original's conditions, so the original's descriptions are the copy's too.
    preencheDescricoes(origem);
    AjustarTipo();
}

void TFormPromocao::tbAtivarDesativarClick(TObject *)
{
    // Runs a single update outside any transaction, then reopens the promotion by code to show the
    // new status.
    comAviso([this] {
        TDataSet *pro = &m_dm->QPro;
        const int codigo = campoPromo(pro, "promcod")->AsInteger();
        const QString novo = campoPromo(pro, "promsta")->AsString() == QLatin1String("A") ? QStringLiteral("I")
                                                                                           : QStringLiteral("A");
        ExecutaSQL(QStringLiteral("update promocao set promsta = :0 where promcod = :1 "), QVariantList{novo, codigo});
        m_dm->QPro.Close();
        m_dm->QPro.Params[0].SetValue(codigo);
        m_dm->QPro.Open();
        Mensagem(QStringLiteral("Promoção ") +
                     (novo == QLatin1String("A") ? QStringLiteral("Ativada") : QStringLiteral("Desativada")) +
                     QStringLiteral(" com sucesso"),
                 8);
    });
}

// Finds the product's sale price under the promotion's conditions, shows it as the table value and
// moves to the value edit.
void TFormPromocao::CarregarDadosDoItem()
{
    TDataSet *pro = &m_dm->QPro;
    const auto codigo = [pro](const char *campo) { return campoPromo(pro, campo)->AsInteger(); };
    // A promotion for a client uses that client's book in the promotion's company; otherwise it
    // uses the book configured for the session's company.
    const int cliente = codigo("promcliparcod");
    const int livro =
        cliente > 0
            ? RetornaValor(QStringLiteral("select f_livro_do_cliente(:0,:1)"),
                           QVariantList{cliente, codigo("promempparcod")})
                  .toInt()
            : RetornaValor(QStringLiteral("select conflpcod from conf where confempparcod =:0"), CodigoEmpresa).toInt();
    const int produto = produtoDigitado();
    // Parameter 5 passes the product as text, while parameter 6 passes it as a number.
    const QVariantList precos =
        RetornaValor(QStringLiteral("select f_arredonda(fprvltab,2),f_arredonda(fprvlven,2) from "
                                    "f_preco(:0,:1,:2,:3,:4,:5,null) "
                                    "where fprprocod  = :6 and       fprembcod  = :7"),
                     QVariantList{livro, codigo("promrcaparcod"), cliente, codigo("promplpgcod"), codigo("promtccod"),
                                  QString::number(produto), produto, EditUveCod->Text().trimmed().toInt()})
            .toList();
    // Column 1 is the sale price rounded to two decimals, shown as the table value. A zero gives
    // the message and leaves the table value as it was.
    const kv::Decimal venda = kv::ValorDecimal(precos.value(1));
    if (!venda.isZero()) {
        EditValorTabela->SetText(venda.format(u"#0.00"));
        EditValor->SetFocus();
    } else {
        Mensagem(QStringLiteral("Produto sem valor de venda."), 8);
    }
}

void TFormPromocao::EditValorKeyUp()
{
    const kv::Decimal v = numeroDigitado(EditValor->Text());
    // Nothing is recalculated for an empty, unreadable, zero or negative value, so the final value
    // keeps its last figure.
    if (v.sign() <= 0)
        return;
    const QString tipo = campoPromo(&m_dm->QPro, "promtipovalor")->AsString();
    // A fixed price is final as typed. Any other type takes the percentage off the table value: 10
    // on 50.00 gives (1 - 0.10) x 50.00 = 45.00.
    const kv::Decimal final = tipo == QLatin1String("F")
                                  ? v
                                  : (kv::Decimal(1) - v / kv::Decimal(100)) * numeroDigitado(EditValorTabela->Text());
    EditValorFinal->SetText(final.format(u"#0.00"));
}

void TFormPromocao::EditUveCodExit(TObject *)
{
    // An empty packaging is left alone, and a code without a product is refused, since packagings
    // belong to a product.
    if (EditUveCod->Text().trimmed().isEmpty())
        return;
    if (produtoDigitado() <= 0) {
        Mensagem(QStringLiteral("Selecione o produto"), 4);
        return;
    }
    if (m_lookupEmbalagem->ExecutarLookup(EditUveCod))
        VerificarItemExistente();
}

void TFormPromocao::VerificarItemExistente()
{
    TDataSet *itens = &m_dm->QIPromocao;
    const int produto = produtoDigitado();
    // Items are matched by product alone. A found item becomes the current row, which is the row
    // Delete removes.
    if (produto <= 0 || !itens->Locate(QStringLiteral("promiprocod"), produto, {}))
        return;
    // mrAlterar loads the item into the panel for retyping. Any other answer clears the panel, and
    // mrExcluir deletes the item first.
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        EditProDes->SetText(campoPromo(itens, "prodes")->AsString());
        EditUveCod->SetText(campoPromo(itens, "promiuvecod")->AsString());
        EditUveDes->SetText(campoPromo(itens, "uvedes")->AsString());
        EditValor->SetText(campoPromo(itens, "promivalor")->AsDecimal().format(u"#0.00"));
        EditValorTabela->SetText(campoPromo(itens, "promivalortab")->AsDecimal().format(u"#0.00"));
        EditValorFinal->SetText(campoPromo(itens, "promivalorfinal")->AsDecimal().format(u"#0.00"));
    } else {
        if (escolha == QLatin1String("mrExcluir"))
            itens->Delete();
        LimparPainel();
    }
}

void TFormPromocao::AdicionarItem()
{
    // A code that reads as 0 or less counts as no product.
    if (produtoDigitado() <= 0 || EditProCod->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o produto."), 4);
        EditProCod->SetFocus();
        return;
    }
    if (EditValor->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe Valor da promoção do produto."), 4);
        EditValor->SetFocus();
        return;
    }
    const TDataSetState estado = m_dm->QPro.State();
    // Outside insertion or alteration of the promotion, nothing is stored and no message is shown.
    if (estado != dsInsert && estado != dsEdit)
        return;
    TDataSet *itens = &m_dm->QIPromocao;
    // One item per product: a second packaging replaces the first.
    const int produto = produtoDigitado();
    if (itens->Locate(QStringLiteral("promiprocod"), produto, {}))
        itens->Edit();
    else
        itens->Append();
    campoPromo(itens, "promiprocod")->SetAsInteger(produto);
    campoPromo(itens, "promiuvecod")->SetAsInteger(EditUveCod->Text().trimmed().toInt());
    // Unreadable texts are stored as 0 through numeroDigitado.
    campoPromo(itens, "promivalor")->SetAsDecimal(numeroDigitado(EditValor->Text()));
    campoPromo(itens, "promivalortab")->SetAsDecimal(numeroDigitado(EditValorTabela->Text()));
    campoPromo(itens, "promivalorfinal")->SetAsDecimal(numeroDigitado(EditValorFinal->Text()));
    itens->Post();
    // The panel is cleared and focus returns to the product for the next item.
    LimparPainel();
    EditProCod->SetFocus();
}

void TFormPromocao::LimparPainel()
{
    for (TEdit *e : {EditProCod, EditValor, EditValorTabela, EditValorFinal})
        e->SetText(QString());
}

void TFormPromocao::DBGridProdutosDblClick(TObject *)
{
    // Items are loaded back only while inserting, when the panel is the only place they can be
    // changed.
    if (!m_inserindo || m_dm->QIPromocao.IsEmpty())
        return;
    // PreencheDaBusca copies the row's product, packaging and value into the three edits, pairing
    // them with the field names in order.
    PreencheDaBusca(&m_dm->DsIPromocao, {EditProCod, EditUveCod, EditValor}, true,
                    {QStringLiteral("promiprocod"), QStringLiteral("promiuvecod"), QStringLiteral("promivalor")});
}
