/*
 * Edits the current company's configuration across twenty pages whose captions are listed in a
 * column at the left. Most controls come from the field table and are bound to the conf row; the
 * rest are placed here, bound to the data module's other datasets or left unbound and filled by
 * PreencheTela, which the module calls once the row is loaded. Showing the screen opens the row,
 * Alterar puts it into edit, and Grava first posts the row with the unbound values and then
 * applies every cached change, the two memos and the blocking note in one transaction. Desiste
 * drops all changes and reloads. The memos are written only when their text differs from the last
 * text loaded or saved.
 */
#include "shell/TFormConf.h"

#include "core/ComponentesDiversos.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/PastaPrograma.h"
#include "core/Privilegios.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TelaDigitada.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TCompCtrl.h"
#include "core/RotinasForm.h"
#include "core/TPainelGRID.h"
#include "core/ValidacaoCodigo.h"
#include "dfe/core/ComponenteEmailSmtp.h"
#include "dfe/core/DFeSSLTipos.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/TDFeSSL.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "shell/CamposConf.h"
#include "shell/TDMConf.h"

#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QHash>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <iterator>
#include <vector>

// Points at the open screen; the destructor clears it only when it still points at this form.
TFormConf *FormConf = nullptr;

namespace {

namespace formconf {

// What the two memos held when last loaded or saved; a memo is written only
// when its text differs. Kept for the life of the program.
QString &mensagemLembrada()
{
    // Function-local statics start empty, outlive the screen and are reset by every PreencheTela,
    // so they always hold the text of the row last loaded or saved.
    static QString texto;
    return texto;
}
QString &romaneioLembrado()
{
    static QString texto;
    return texto;
}

QStringList numeros(int ate)
{
    // Gives ate+1 zero-padded items: numeros(23) is "00" to "23", so each item's index equals its
    // value and SetItemIndex(value) selects it.
    QStringList itens;
    for (int i = 0; i <= ate; ++i)
        itens << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return itens;
}

// "HH:MM:SS" into the three combos; an empty or malformed text shows "00".
void mostraIntervalo(const QString &texto, TComboBox *hora, TComboBox *minuto, TComboBox *segundo)
{
    // Returns one two-digit part, or 0 when the text is too short, lacks a colon at 2 or 5, or the
    // part is out of range. For example, "08:30:15" gives 8, 30 and 15; "8:30:15" fails the format
    // and gives all zeros; "25:10:00" gives 0, 10 and 0.
    const auto parte = [&texto](int inicio, int maximo) {
        bool ok = false;
        const int valor = texto.mid(inicio, 2).toInt(&ok);
        const bool formato = texto.size() >= 8 && texto.at(2) == QLatin1Char(':') && texto.at(5) == QLatin1Char(':');
        return formato && ok && valor >= 0 && valor <= maximo ? valor : 0;
    };
    hora->SetItemIndex(parte(0, 23));
    minuto->SetItemIndex(parte(3, 59));
    segundo->SetItemIndex(parte(6, 59));
}

QString intervalo(const TComboBox *hora, const TComboBox *minuto, const TComboBox *segundo)
{
    // The combos only hold zero-padded items, so the result is always eight characters, for
    // example "08:05:00"; a combo with no item selected contributes empty text.
    return hora->Text() + QLatin1Char(':') + minuto->Text() + QLatin1Char(':') + segundo->Text();
}

// The coded fields with a lookup: data source, field, button, description.
struct Pesquisa {
    TDataSource *fonte;
    const char *campo;
    const char *botao;
    TEdit *TFormConf::*descricao;
    TProvedorSQL provedor;
};

TProvedorSQL provedor(const QString &codigo, const QString &texto)
{
    // Captures both statements by value: kind 1 asks for the statement that describes a code, kind
    // 2 for the search statement, and any other kind leaves sql unchanged.
    return [codigo, texto](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = codigo;
        else if (tipo == 2)
            sql = texto;
    };
}

// Describes a code as description plus " - " plus opnfsta, limited to nature 'S', types VE and VV,
// and rows without opnfsta 'C' or opnfsit 'I'.
const char *const kOpnfCodigo =
    "select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from opnf where "
    "opnfcod=:0 and opnfnat='S' and opnftopnfcod in ('VE','VV') and opnfsta<>'C' and opnfsit <> 'I' ";
// The search matches on the same expression it shows, so typed text is compared with what the list
// displays, and it applies the same limits as the code statement.
const char *const kOpnfBusca =
    "select opnfcod,Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) as Descrição from opnf "
    "where Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) like :0 and opnfnat='S' and "
    "opnftopnfcod in ('VE','VV')  and opnfsta<>'C' and opnfsit <> 'I' order by Descrição";
const char *const kTcCodigo = "select tcdes from tc where tccod=:0 and tccom = 'S' ";
const char *const kTcBusca =
    "select tccod,tcdes as Descrição from tc where tccom = 'S' and cast(tcdes as varchar(254)) like :0 order by tcdes";
// %1 receives the account type: 'E' for the credit account and 'S' for the debit account in the
// table below.
const char *const kContaBusca =
    "select conta_id as ID        ,conta_descricao as Descricao        ,conta_codigo as Codigo,gc_descricao  as Grupo "
    "from conta      join grupo_conta on conta_gc_id=gc_id where conta_descricao like :0       and "
    "conta_status<>'I'       and conta_tipo='%1' order by conta_descricao";

// A combo of fixed values that shows each value's caption and stores the
// value itself.
class ComboValores : public TDBComboBox
{
public:
    // Takes "value=caption|value=caption"; each item shows the caption and carries the value as
    // its data. A pair without "=" uses the whole text as both the caption and the value.
    ComboValores(QWidget *pai, const QString &valores) : TDBComboBox(pai)
    {
        SetStyle(csDropDownList);
        for (const QString &par : valores.split(QLatin1Char('|'))) {
            const qsizetype igual = par.indexOf(QLatin1Char('='));
            addItem(par.mid(igual + 1), par.left(igual));
        }
    }

protected:
    void showField() override
    {
        m_loading = true;
        TField *f = Field();
        // Selects the item whose stored value equals the field's text; an unknown value or a
        // missing field leaves no item selected.
        setCurrentIndex(f ? findData(f->AsString()) : -1);
        m_loading = false;
    }
    void writeField() override
    {
        // Writes only after the user changed the choice, stores the item's value rather than its
        // caption, and then clears the modified flag.
        if (TField *f = Field(); f && m_link.modified) {
            f->SetAsString(currentData().toString());
            m_link.modified = false;
        }
    }
};

// A radio group of fixed values: each item's caption is shown, its value is
// stored.
class RadioValores : public TRadioGroup
{
public:
    RadioValores(QWidget *pai, const QString &titulo, QStringList valores, const QStringList &itens)
        : TRadioGroup(pai, titulo), m_valores(std::move(valores))
    {
        SetItems(itens);
        // Each row change redisplays the choice; a click stores it.
        m_link.onDataChange = [this] { mostra(); };
        OnClick = [this](TObject *) { escolhido(); };
    }
    void SetDataSource(TDataSource *fonte) { m_link.SetDataSource(fonte); }
    void SetDataField(const QString &campo) { m_link.SetFieldName(campo); }

private:
    void mostra()
    {
        m_carregando = true;
        TField *f = m_link.Field();
        // A value not in the list gives index -1, which leaves no button checked.
        SetItemIndex(f ? int(m_valores.indexOf(f->AsString())) : -1);
        m_carregando = false;
    }
    void escolhido()
    {
        // A click raised while mostra sets the index is ignored, so loading a row never writes it
        // back.
        if (m_carregando)
            return;
        const int i = ItemIndex();
        // A dataset that cannot be edited keeps its value on the screen.
        if (i < 0 || !m_link.Edit()) {
            mostra();
            return;
        }
        // The index comes from the items set in the constructor, which pair one to one with the
        // values.
        m_link.Field()->SetAsString(m_valores.at(i));
    }

    QStringList m_valores;
    kv::FieldLink m_link{this};
    bool m_carregando = false;
};

// The columns bound to plain controls, in a scrolled column at the right of
// each tab, under their group's title.
void constroiCampos(const std::function<TTabSheet *(const char *)> &aba, TDataSource *fonte)
{
    // Per page: the column that receives its controls and the group title placed last.
    QHash<TTabSheet *, QVBoxLayout *> colunas;
    QHash<TTabSheet *, QString> grupos;
    for (int i = 0; i < kv::kTotalCamposConf; ++i) {
        const kv::CampoConf &c = kv::kCamposConf[i];
        // An unknown page caption puts the field on the first page.
        TTabSheet *t = aba(c.aba);
        QVBoxLayout *coluna = colunas.value(t);
        // The first field of a page creates that page's scrolled column at the right, from x 440
        // with width 340.
        if (!coluna) {
            auto *area = new QScrollArea(t);
            area->setGeometry(440, 4, 340, 500);
            area->setWidgetResizable(true);
            auto *conteudo = new QWidget(area);
            coluna = new QVBoxLayout(conteudo);
            area->setWidget(conteudo);
            colunas.insert(t, coluna);
        }
        const QString grupo = QString::fromUtf8(c.grupo);
        // A title is added when the group differs from the previous field's group on the same
        // page, so a group that comes back after another one gets a second title; an empty group
        // adds none.
        if (grupos.value(t) != grupo || !grupos.contains(t)) {
            grupos.insert(t, grupo);
            if (!grupo.isEmpty()) {
                auto *titulo = new TLabel(nullptr, grupo);
                QFont negrito = titulo->font();
                negrito.setBold(true);
                titulo->setFont(negrito);
                coluna->addWidget(titulo);
            }
        }
        const QString nome = QString::fromLatin1(c.coluna);
        const QString rotulo = QString::fromUtf8(c.rotulo);
        // Kind 'C' is a check box storing "S" or "N"; kind 'V' is a combo of fixed values; every
        // other kind is a plain edit. Only combos and edits get a separate label above them.
        if (c.tipo == 'C') {
            auto *marca = new TDBCheckBox(nullptr);
            // The names "Check_", "Label_", "Combo_" and "DBEdit_" plus the column are how the
            // rest of the screen finds these controls with findChild.
            marca->setObjectName(QStringLiteral("Check_") + nome);
            marca->setText(rotulo);
            marca->SetValueChecked(QStringLiteral("S"));
            marca->SetValueUnchecked(QStringLiteral("N"));
            marca->SetDataSource(fonte);
            marca->SetDataField(nome);
            coluna->addWidget(marca);
            continue;
        }
        auto *titulo = new TLabel(nullptr, rotulo);
        titulo->setObjectName(QStringLiteral("Label_") + nome);
        coluna->addWidget(titulo);
        if (c.tipo == 'V') {
            auto *combo = new ComboValores(nullptr, QString::fromUtf8(c.valores));
            combo->setObjectName(QStringLiteral("Combo_") + nome);
            combo->SetDataSource(fonte);
            combo->SetDataField(nome);
            coluna->addWidget(combo);
        } else {
            auto *edit = new TDBEdit(nullptr);
            edit->setObjectName(QStringLiteral("DBEdit_") + nome);
            edit->SetDataSource(fonte);
            edit->SetDataField(nome);
            coluna->addWidget(edit);
        }
    }
    // The stretch keeps each page's controls packed at the top of its column.
    for (QVBoxLayout *coluna : colunas)
        coluna->addStretch();
}

} // namespace formconf

} // namespace

// The transport options are stored by these names, which the counter front
// end reads back; each list follows its enumeration's order.
QStringList TFormConf::OpcoesSSLCryptLib()
{
    // Ties the list to the enumeration: with cryWinCrypt being 3, the four names match values 0 to
    // 3, and a change to the enumeration stops the build until the list is changed with it.
    static_assert(cryWinCrypt == 3);
    return {QStringLiteral("cryNone"), QStringLiteral("cryOpenSSL"), QStringLiteral("cryCapicom"),
            QStringLiteral("cryWinCrypt")};
}

QStringList TFormConf::OpcoesSSLHttpLib()
{
    static_assert(httpIndy == 4);
    return {QStringLiteral("httpNone"), QStringLiteral("httpWinINet"), QStringLiteral("httpWinHttp"),
            QStringLiteral("httpOpenSSL"), QStringLiteral("httpIndy")};
}

QStringList TFormConf::OpcoesSSLLib()
{
    static_assert(libCustom == 5);
    return {QStringLiteral("libNone"),     QStringLiteral("libOpenSSL"),           QStringLiteral("libCapicom"),
            QStringLiteral("libCapicomDelphiSoap"), QStringLiteral("libWinCrypt"), QStringLiteral("libCustom")};
}

QStringList TFormConf::OpcoesSSLXmlSignLib()
{
    static_assert(xsLibXml2 == 4);
    return {QStringLiteral("xsNone"), QStringLiteral("xsXmlSec"), QStringLiteral("xsMsXml"),
            QStringLiteral("xsMsXmlCapicom"), QStringLiteral("xsLibXml2")};
}

QStringList TFormConf::OpcoesSSLType()
{
    static_assert(LT_SSHv2 == 7);
    // The first name carries its comma as the stored rows have it.
    return {QStringLiteral("LT_all,"),  QStringLiteral("LT_SSLv2"),   QStringLiteral("LT_SSLv3"),
            QStringLiteral("LT_TLSv1"), QStringLiteral("LT_TLSv1_1"), QStringLiteral("LT_TLSv1_2"),
            QStringLiteral("LT_TLSv1_3"), QStringLiteral("LT_SSHv2")};
}

namespace {
// The column of the pages' captions, left of the pages.
constexpr int kLarguraListaAbas = 180;
} // namespace

TFormConf::TFormConf(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormConf"));
    SetCaption(QStringLiteral("Configurações do Sistema"));
    // 800 for the pages, plus the caption column and the gaps around it.
    resize(800 + kLarguraListaAbas + 4, 600);

    ToolBar1 = new TToolBar(this);
    ToolBar1->SetName(QStringLiteral("ToolBar1"));
    ToolBar1->SetAlign(alTop);
    tbNovo = kv::BotaoPadrao(ToolBar1, "tbNovo");
    tbNovo->SetHint(QStringLiteral("Insere novo registro"));
    tbAlterar = kv::BotaoPadrao(ToolBar1, "tbAlterar");
    tbGravar = kv::BotaoPadrao(ToolBar1, "tbGravar");
    tbExcluir = kv::BotaoPadrao(ToolBar1, "tbExcluir");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    // The pages sit to the right of the caption column, at the same top.
    PageControl1->SetBounds(4 + kLarguraListaAbas + 4, 40, 792, 540);
    QList<TTabSheet *> abas;
    // The pages are found by these captions, both here and from the field table, so a caption
    // renamed here must be renamed wherever aba is called; otherwise its controls land on the
    // first page.
    for (const char *aba :
         {"Configurações", "Configurações 2", "Configurações 3", "Configurações 4", "Pedido de Venda",
          "Notas Fiscais - Saída", "Notas Fiscais - Entrada", "Produção", "Impressoras", "Relatórios Jasper",
          "Boleto Laser", "Força de Vendas", "Cliente", "Cliente Padrão", "Carregamento", "Financeiro",
          "Contas a Pagar", "Meta", "Regua de cobrança", "PDV"})
        abas << new TTabSheet(PageControl1, QString::fromUtf8(aba));
    // Twenty pages do not fit one row of tabs: their captions stand in a
    // column on the left, every one in sight, and the one chosen shows its
    // page (Ctrl+arrows still turn the pages).
    ListaAbas = new QListWidget(this);
    ListaAbas->setObjectName(QStringLiteral("ListaAbas"));
    ListaAbas->setGeometry(4, 40, kLarguraListaAbas, 540);
    for (TTabSheet *t : abas)
        ListaAbas->addItem(t->Caption());
    // The list replaces the tab bar as the visible way to change pages.
    PageControl1->tabBar()->hide();
    connect(ListaAbas, &QListWidget::currentRowChanged, this, [this](int linha) {
        // Each side updates the other only when they differ, so a change does not bounce back and
        // forth.
        if (linha >= 0 && linha != PageControl1->currentIndex())
            PageControl1->setCurrentIndex(linha);
    });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int pagina) {
        if (pagina != ListaAbas->currentRow())
            ListaAbas->setCurrentRow(pagina);
    });
    ListaAbas->setCurrentRow(0);
    // Linear search by caption; an unknown caption gives the first page.
    const auto aba = [&abas](const char *titulo) {
        for (TTabSheet *t : abas)
            if (t->Caption() == QString::fromUtf8(titulo))
                return t;
        return abas.first();
    };

    // Without the data module the screen is still built, with unbound controls; every binding
    // below checks for it.
    TDMConf *dm = DMConf;
    const auto edit = [](QWidget *pai, const char *nome, int x, int y, int largura) {
        auto *e = new TEdit(pai);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, y, largura, 22);
        return e;
    };
    const auto dbedit = [](QWidget *pai, TDataSource *fonte, const char *campo, int x, int y, int largura) {
        auto *e = new TDBEdit(pai);
        e->SetName(QStringLiteral("DBEdit_") + QString::fromLatin1(campo));
        e->SetBounds(x, y, largura, 22);
        if (fonte) {
            e->SetDataSource(fonte);
            e->SetDataField(QString::fromLatin1(campo));
        }
        return e;
    };
    const auto memo = [](QWidget *pai, const char *nome, int x, int y, int largura, int altura) {
        auto *m = new TMemo(pai);
        m->SetName(QString::fromLatin1(nome));
        m->SetBounds(x, y, largura, altura);
        return m;
    };
    const auto combo = [](QWidget *pai, const char *nome, const QStringList &itens, int x, int y, int largura) {
        auto *c = new TComboBox(pai);
        c->SetName(QString::fromLatin1(nome));
        c->SetStyle(csDropDownList);
        c->SetItems(itens);
        c->SetBounds(x, y, largura, 22);
        return c;
    };
    // Without the data module the table-driven fields are not built at all, and the hand-placed
    // edits stay unbound.
    TDataSource *conf = dm ? &dm->DsConf : nullptr;
    if (conf)
        formconf::constroiCampos(aba, conf);

    TTabSheet *geral = aba("Configurações");
    DBEditDirInst = dbedit(geral, conf, "confdirinst", 8, 8, 400);
    SbDir = new TSpeedButton(geral);
    SbDir->setObjectName(QStringLiteral("SbDir"));
    SbDir->setText(QStringLiteral("..."));
    SbDir->setGeometry(410, 8, 22, 22);
    DBEditDirLogo = dbedit(geral, conf, "confdirlogoinicial", 8, 36, 400);
    SbDir1 = new TSpeedButton(geral);
    SbDir1->setObjectName(QStringLiteral("SbDir1"));
    SbDir1->setText(QStringLiteral("..."));
    SbDir1->setGeometry(410, 36, 22, 22);
    MemoMensNF = memo(aba("Notas Fiscais - Saída"), "MemoMensNF", 8, 8, 500, 80);
    MemoObsRomaneio = memo(aba("Carregamento"), "MemoObsRomaneio", 8, 8, 500, 80);
    ComboOrdemMap = combo(aba("Configurações 2"), "ComboOrdemMap",
                          {QStringLiteral("Endereço - Descrição"), QStringLiteral("Endereço - Referência - Descrição")},
                          8, 8, 300);
    TTabSheet *fv = aba("Força de Vendas");
    cbInterINIHora = combo(fv, "cbInterINIHora", formconf::numeros(23), 8, 8, 50);
    cbInterINIMin = combo(fv, "cbInterINIMin", formconf::numeros(59), 60, 8, 50);
    cbInterINISegundo = combo(fv, "cbInterINISegundo", formconf::numeros(59), 112, 8, 50);
    cbInterFIMHora = combo(fv, "cbInterFIMHora", formconf::numeros(23), 180, 8, 50);
    cbInterFIMMin = combo(fv, "cbInterFIMMin", formconf::numeros(59), 232, 8, 50);
    cbInterFIMSegundo = combo(fv, "cbInterFIMSegundo", formconf::numeros(59), 284, 8, 50);

    TTabSheet *pedido = aba("Pedido de Venda");
    TTabSheet *padrao = aba("Cliente Padrão");
    TTabSheet *financeiro = aba("Financeiro");
    TTabSheet *pdv = aba("PDV");
    TDataSource *fontePDV = dm ? &dm->DsPDV : nullptr;
    int y = 8;
    // Read-only descriptions stacked 28 px apart from y, at x 110; y is reset to 8 before each
    // page's group.
    const auto descricao = [&](QWidget *pai, const char *nome) {
        TEdit *e = edit(pai, nome, 110, y, 300);
        e->SetReadOnly(true);
        y += 28;
        return e;
    };
    EditCliDes = descricao(pedido, "EditCliDes");
    EditRcaDes = descricao(pedido, "EditRcaDes");
    EditOpnfDes = descricao(pedido, "EditOpnfDes");
    EditTcDes = descricao(pedido, "EditTcDes");
    EditCxDes = descricao(pedido, "EditCxDes");
    EditPlPgDes = descricao(pedido, "EditPlPgDes");
    EditUsuGerenteDes = descricao(pedido, "EditUsuGerenteDes");
    EditlpDes = descricao(pedido, "EditlpDes");
    EditCLPDes = descricao(pedido, "EditCLPDes");
    y = 8;
    EditCliPadraoPlpgDes = descricao(padrao, "EditCliPadraoPlpgDes");
    EditCliPadraoLPDes = descricao(padrao, "EditCliPadraoLPDes");
    y = 8;
    EditOPNFNFceDes = descricao(pdv, "EditOPNFNFceDes");
    EditOPNFPVDes = descricao(pdv, "EditOPNFPVDes");
    y = 8;
    EditContaTransCredDes = descricao(financeiro, "EditContaTransCredDes");
    EditContaTransDebDes = descricao(financeiro, "EditContaTransDebDes");
    EditCxEfetDes = descricao(financeiro, "EditCxEfetDes");

    // The code edits of the lookups, beside their descriptions.
    using formconf::provedor;
    // Each lookup ties a code field of a dataset to its description edit; the terminal's
    // operations use the PDV dataset and the defaults of a new customer use their own datasets.
    const formconf::Pesquisa pesquisas[] = {
        {conf, "conf_pv_usu_gerente", "bbUsuGerente", &TFormConf::EditUsuGerenteDes,
         provedor("select pardes from par join usu on usufunparcod=:0 and usufunparcod=parcod",
                  "select usufunparcod,pardes as Descrição from par join usu on usufunparcod=parcod where cast(pardes "
                  "as varchar(254)) like :0 order by pardes")},
        {conf, "conf_cli_pvvarejo", "bbCli", &TFormConf::EditCliDes,
         provedor("select pardes from par join cli on cliparcod=:0 and cliparcod=parcod",
                  "select cliparcod,pardes as Descrição from par join cli on cliparcod=parcod join mun on "
                  "muncod=parmuncod where cast(pardes as varchar(254)) like :0 order by pardes")},
        {conf, "conf_rca_pvvarejo", "bbRca", &TFormConf::EditRcaDes,
         provedor("select pardes from par join rca on parcod=:0 and parsit='A' and rcaparcod=parcod",
                  "select rcaparcod,pardes as Descrição,parcnpjcpf as CPF from par join rca on Cast(pardes as "
                  "VarChar(254)) like :0 and parsit='A' and rcaparcod=parcod order by pardes")},
        {conf, "conf_opnf_pvvarejo", "bbOpnf", &TFormConf::EditOpnfDes,
         provedor(formconf::kOpnfCodigo, formconf::kOpnfBusca)},
        {fontePDV, "conf_pdvopnfnf", "bbOPNFNFce", &TFormConf::EditOPNFNFceDes,
         provedor(formconf::kOpnfCodigo, formconf::kOpnfBusca)},
        {fontePDV, "conf_pdvopnfdoc", "bbOPNFPV", &TFormConf::EditOPNFPVDes,
         provedor(formconf::kOpnfCodigo, formconf::kOpnfBusca)},
        {conf, "conf_tc_pvvarejo", "bbTc", &TFormConf::EditTcDes, provedor(formconf::kTcCodigo, formconf::kTcBusca)},
        {conf, "conflpclpecf", "bbCLP", &TFormConf::EditCLPDes,
         provedor("select clpdes from clp join lpclp on lpclpclpcod = clpcod  where clpcod=:0",
                  "select distinct clpcod,clpdes from clp join lpclp on lpclpclpcod = clpcod  where cast(clpdes as "
                  "varchar(254)) like :0 order by clpdes")},
        {conf, "confcontacredtransfcx", "bbContaTransCred", &TFormConf::EditContaTransCredDes,
         provedor("select conta_descricao from conta where conta_id=:0       and conta_status<>'I'       and "
                  "conta_tipo='E'",
                  QString::fromUtf8(formconf::kContaBusca).arg(QStringLiteral("E")))},
        {conf, "confcontadebtransfcx", "bbContaTransDeb", &TFormConf::EditContaTransDebDes,
         provedor("select conta_descricao from conta where conta_id=:0       and conta_status<>'I'       and "
                  "conta_tipo='S'",
                  QString::fromUtf8(formconf::kContaBusca).arg(QStringLiteral("S")))},
        {conf, "conf_cx_pvvarejo", "bbCx", &TFormConf::EditCxDes,
         TCriadorSQL(QStringLiteral("cx"), QStringLiteral("cxcod"), QStringLiteral("cxdes as descricao")).Provedor()},
        {conf, "confcxefetautomatica", "bbCxEfet", &TFormConf::EditCxEfetDes,
         TCriadorSQL(QStringLiteral("cx"), QStringLiteral("cxcod"), QStringLiteral("cxdes as descricao")).Provedor()},
        {conf, "conf_pp_pvvarejo", "bbPlPg", &TFormConf::EditPlPgDes,
         TCriadorSQL(QStringLiteral("plpg"), QStringLiteral("plpgcod"), QStringLiteral("plpgdes as descricao"))
             .Provedor()},
        {dm ? &dm->DsConfCliPadrao : nullptr, "ccpplpgcod", "bbCliPadraoPlpg", &TFormConf::EditCliPadraoPlpgDes,
         TCriadorSQL(QStringLiteral("plpg"), QStringLiteral("plpgcod"), QStringLiteral("plpgdes as descricao"))
             .Provedor()},
        {conf, "conflpecf", "bbLp", &TFormConf::EditlpDes,
         TCriadorSQL(QStringLiteral("lp"), QStringLiteral("lpcod"), QStringLiteral("lpdes as descricao")).Provedor()},
        {dm ? &dm->DsConfCliPadraoLP : nullptr, "ccplplpcod", "bbCliPadraoLP", &TFormConf::EditCliPadraoLPDes,
         TCriadorSQL(QStringLiteral("lp"), QStringLiteral("lpcod"), QStringLiteral("lpdes as descricao ")).Provedor()},
    };
    // Each code edit and its button go on the description's page, on the same row: the code at x
    // 8, the button at 80 and the description at 110.
    for (const formconf::Pesquisa &p : pesquisas) {
        TEdit *alvo = this->*p.descricao;
        QWidget *pai = alvo->parentWidget();
        TDBEdit *codigo = dbedit(pai, p.fonte, p.campo, 8, alvo->y(), 70);
        auto *botao = new TButton(pai, QStringLiteral("..."));
        botao->SetName(QString::fromLatin1(p.botao));
        botao->SetBounds(80, alvo->y(), 22, 22);
        // The lookup ties the code edit, the description and the button to the two statements of
        // the provider.
        new TCriadorLookup(codigo, {alvo}, botao, p.provedor);
    }

    // The blocking note is unbound; constroiPaineis loads and saves it through the default row's
    // key.
    MemoCliPadraoBloqObs = memo(padrao, "MemoCliPadraoBloqObs", 8, 70, 400, 60);
    DBGridCliPadraoTC = new TDBGrid(padrao);
    DBGridCliPadraoTC->SetName(QStringLiteral("DBGridCliPadraoTC"));
    DBGridCliPadraoTC->SetBounds(8, 170, 400, 200);
    // Entry controls of the collection types of a new customer, handed to the grid panel once the
    // fields exist.
    EditCliPadraoTCCod = edit(padrao, "EditCliPadraoTCCod", 8, 140, 60);
    auto *bbCliPadraoTC = new TButton(padrao, QStringLiteral("..."));
    bbCliPadraoTC->SetName(QStringLiteral("bbCliPadraoTC"));
    bbCliPadraoTC->SetBounds(70, 140, 22, 22);
    EditCliPadraoTCDes = edit(padrao, "EditCliPadraoTCDes", 96, 140, 220);
    EditCliPadraoTCSeq = edit(padrao, "EditCliPadraoTCSeq", 320, 140, 60);
    // The defaults a new customer gets.
    const std::pair<const char *, const char *> padroes[] = {
        {"ccpvllim", "Limite de crédito"},        {"ccpdiasvenclim", "Dias para vencer o limite"},
        {"ccppzmax", "Prazo máximo (dias)"},      {"ccpvlminped", "Valor mínimo do pedido"},
        {"ccpvlminbol", "Valor mínimo do boleto"}, {"ccpdespbol", "Despesa do boleto"}};
    // Labels at x 420 and edits at 600, one row every 26 px, followed by the two check boxes and
    // the state field.
    int cy = 8;
    for (const auto &[campo, titulo] : padroes) {
        (new TLabel(padrao, QString::fromUtf8(titulo)))->move(420, cy + 3);
        dbedit(padrao, dm ? &dm->DsConfCliPadrao : nullptr, campo, 600, cy, 120);
        cy += 26;
    }
    for (const auto &[campo, titulo] : {std::pair{"ccpbloq", "Bloqueado"}, std::pair{"ccpnegociacao", "Em negociação"}}) {
        auto *c = new TDBCheckBox(padrao, QString::fromUtf8(titulo));
        c->setObjectName(QStringLiteral("Check_") + QString::fromLatin1(campo));
        c->setGeometry(420, cy, 300, 22);
        c->SetValueChecked(QStringLiteral("S"));
        c->SetValueUnchecked(QStringLiteral("N"));
        if (dm) {
            c->SetDataSource(&dm->DsConfCliPadrao);
            c->SetDataField(QString::fromLatin1(campo));
        }
        cy += 24;
    }
    (new TLabel(padrao, QStringLiteral("UF do livro de preço")))->move(420, cy + 3);
    // Bound to the price-list dataset, not to the dataset that holds the other defaults.
    dbedit(padrao, dm ? &dm->DsConfCliPadraoLP : nullptr, "ccplpuf", 600, cy, 40);

    TTabSheet *impressoras = aba("Impressoras");
    DBGridImpr = new TDBGrid(impressoras);
    DBGridImpr->SetName(QStringLiteral("DBGridImpr"));
    DBGridImpr->SetBounds(8, 8, 380, 300);
    DBGridEsi = new TDBGrid(impressoras);
    DBGridEsi->SetName(QStringLiteral("DBGridEsi"));
    DBGridEsi->SetBounds(396, 8, 380, 300);
    if (dm) {
        DBGridImpr->SetDataSource(&dm->DSImpressora);
        // Grids only show these columns; they can be typed into only while the row is being
        // edited, as mostraEstado sets.
        for (const char *campo : {"impr_nome", "impr_porta"})
            DBGridImpr->AddColumn(QString::fromLatin1(campo));
        DBGridEsi->SetDataSource(&dm->DSEsi);
        for (const char *campo : {"esiempparcod", "esiserv", "esilay", "esiimp"})
            DBGridEsi->AddColumn(QString::fromLatin1(campo));
    }

    TTabSheet *regua = aba("Regua de cobrança");
    int ry = 8;
    // The mail settings of the collection rules, one edit per column stacked 26 px apart; the
    // group and the grid start below the last one.
    for (const char *campo : {"conf_regua_host", "conf_regua_porta", "conf_regua_email", "conf_regua_from",
                              "conf_regua_ssl", "conf_regua_tsl", "conf_regua_assunto", "conf_regua_email_senha"}) {
        dbedit(regua, conf, campo, 8, ry, 300);
        ry += 26;
    }
    bbTestar = new TButton(regua, QStringLiteral("Testar"));
    bbTestar->SetName(QStringLiteral("bbTestar"));
    bbTestar->SetBounds(320, 8, 80, 24);
    // Entry group for one rule; its descendants decide whether leaving one of its controls clears
    // what was typed.
    GroupRegra = new TGroupBox(regua, QStringLiteral("Regra"));
    GroupRegra->setObjectName(QStringLiteral("GroupRegra"));
    GroupRegra->setGeometry(4, ry, 770, 84);
    EditDias = edit(GroupRegra, "EditDias", 4, 18, 60);
    MemoMens = memo(GroupRegra, "MemoMens", 72, 18, 400, 60);
    EditSMS = edit(GroupRegra, "EditSMS", 480, 18, 280);
    DBGridRegua = new TDBGrid(regua);
    DBGridRegua->SetName(QStringLiteral("DBGridRegua"));
    DBGridRegua->SetBounds(8, ry + 90, 760, 200);
    // Rule rows change only through GravaRegra and EditDiasExit, never by typing in the grid.
    DBGridRegua->SetReadOnly(true);
    if (dm) {
        DBGridRegua->SetDataSource(&dm->DsConfReguaCob);
        DBGridRegua->AddColumn(QStringLiteral("confreguacob_dias"))->Title()->SetCaption(QStringLiteral("Dias"));
        DBGridRegua->AddColumn(QStringLiteral("confreguacob_mensagem"))->Title()->SetCaption(QStringLiteral("Mensagem"));
        DBGridRegua->AddColumn(QStringLiteral("confreguacob_sms"))->Title()->SetCaption(QStringLiteral("SMS"));
    }

    // Tab "PDV": the transport options and the check boxes of the counter.
    int py = 70;
    // Each option combo stores the selected name as text and is bound only when the PDV dataset
    // exists.
    const auto opcoes = [&](const char *campo, const QStringList &itens) {
        auto *c = new TDBComboBox(pdv);
        c->SetName(QStringLiteral("Combo_") + QString::fromLatin1(campo));
        c->SetStyle(csDropDownList);
        c->SetItems(itens);
        c->SetBounds(8, py, 200, 22);
        if (fontePDV) {
            c->SetDataSource(fontePDV);
            c->SetDataField(QString::fromLatin1(campo));
        }
        py += 26;
        return c;
    };
    ComboSSLCryptLib = opcoes("conf_pdvnfesslcryptlib", OpcoesSSLCryptLib());
    ComboSSLHttpLib = opcoes("conf_pdvnfesslhttplib", OpcoesSSLHttpLib());
    ComboSSLLib = opcoes("conf_pdvnfessllib", OpcoesSSLLib());
    ComboSSLXmlSignLib = opcoes("conf_pdvnfesslxmlsignlib", OpcoesSSLXmlSignLib());
    ComboSSLType = opcoes("conf_pdvnfessltype", OpcoesSSLType());
    // Each box stores "S" or "N" in the PDV dataset, one box every 24 px at x 420.
    const std::pair<const char *, const char *> marcas[] = {
        {"conf_pdvusagaveta", "Usa gaveta"},
        {"conf_pdvusabalanca", "Usa balança"},
        {"conf_pdvusatef", "UsaTEF"},
        {"conf_pdvpreviewdanfe", "Usa preview DANFE"},
        {"conf_pdvusarca", "Usa RCA"},
        {"conf_pdvusaclientecart", "Usa cliente carteira"},
        {"conf_pdvimprimeped", "Imprime pedido"},
        {"conf_pdvpermitefecharcaixa", "Permite fechar caixa com documentos não enviados"},
        {"conf_pdvusabuscaproduto", "Usa busca de produtos"},
        {"conf_pdvusasincronismo", "Usa sincronismo"},
        {"conf_pdvenvcont", "Envia contigência automaticamente"},
        {"conf_pdvusaconcentrador", "Usa concentrador"},
    };
    int my = 8;
    for (const auto &[campo, titulo] : marcas) {
        auto *c = new TDBCheckBox(pdv);
        c->setObjectName(QStringLiteral("Check_") + QString::fromLatin1(campo));
        c->setText(QString::fromUtf8(titulo));
        c->setGeometry(420, my, 350, 22);
        c->SetValueChecked(QStringLiteral("S"));
        c->SetValueUnchecked(QStringLiteral("N"));
        if (fontePDV) {
            c->SetDataSource(fontePDV);
            c->SetDataField(QString::fromLatin1(campo));
        }
        my += 24;
    }
    // Stores "C" for Cabeçalho or "P" for Item in conf_pdvambientedesc.
    auto *tipoDesconto = new formconf::RadioValores(pdv, QStringLiteral("Tipo de desconto"),
                                                    {QStringLiteral("C"), QStringLiteral("P")},
                                                    {QStringLiteral("Cabeçalho"), QStringLiteral("Item")});
    tipoDesconto->setObjectName(QStringLiteral("RGTipoDesconto"));
    tipoDesconto->setGeometry(420, my, 200, 60);
    if (fontePDV) {
        tipoDesconto->SetDataSource(fontePDV);
        tipoDesconto->SetDataField(QStringLiteral("conf_pdvambientedesc"));
    }
    DBGridPDV = new TDBGrid(pdv);
    DBGridPDV->SetName(QStringLiteral("DBGridPDV"));
    DBGridPDV->SetBounds(8, 360, 760, 140);
    int ex = 8;
    // Nine unbound entry edits in a row at y 330, 84 px apart; they receive their names after
    // creation.
    for (TEdit **e : {&EditPDVDes, &EditPDVNum, &EditPDVCx, &EditPDVCliP, &EditPDVIP, &EditPDVDB, &EditPDVPorta,
                      &EditPDVUsu, &EditPDVPass}) {
        *e = edit(pdv, "", ex, 330, 80);
        ex += 84;
    }
    EditPDVDes->SetName(QStringLiteral("EditPDVDes"));
    EditPDVNum->SetName(QStringLiteral("EditPDVNum"));
    EditPDVCx->SetName(QStringLiteral("EditPDVCx"));
    EditPDVCliP->SetName(QStringLiteral("EditPDVCliP"));
    EditPDVIP->SetName(QStringLiteral("EditPDVIP"));
    EditPDVDB->SetName(QStringLiteral("EditPDVDB"));
    EditPDVPorta->SetName(QStringLiteral("EditPDVPorta"));
    EditPDVUsu->SetName(QStringLiteral("EditPDVUsu"));
    EditPDVPass->SetName(QStringLiteral("EditPDVPass"));
    if (dm) {
        DBGridPDV->SetDataSource(&dm->DsPDVi);
        // The nine grid columns follow the same order as the entry edits above them.
        const std::pair<const char *, const char *> colunas[] = {
            {"pdvdes", "Descrição"}, {"pdvnum", "Numero"},    {"pdvcxcod", "Caixa"}, {"pdvclipadrao", "Cli.Padrão"},
            {"pdvip", "IP"},         {"pdvdb", "Database"},   {"pdvporta", "Porta"}, {"pdvusu", "DB.Usuário"},
            {"pdvpass", "DB.Password"}};
        for (const auto &[campo, titulo] : colunas)
            DBGridPDV->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
        // Index 8 is the ninth column, pdvpass, which the grid does not show.
        DBGridPDV->Columns(8)->SetVisible(false);
        DBGridCliPadraoTC->SetDataSource(&dm->DsConfCliPadraoTC);
        DBGridCliPadraoTC->AddColumn(QStringLiteral("ccptctccod"))->Title()->SetCaption(QStringLiteral("Tipo Cobr."));
        DBGridCliPadraoTC->AddColumn(QStringLiteral("tcdes"))->Title()->SetCaption(QStringLiteral("Descrição"));
        DBGridCliPadraoTC->AddColumn(QStringLiteral("ccptcseq"))->Title()->SetCaption(QStringLiteral("Seq."));
        // Lets the module refill the unbound controls after each row load; the destructor removes
        // both callbacks.
        dm->PreencheTela = [this] { PreencheTela(); };
        // Every state change of the row refreshes buttons, read-only states and lookup buttons.
        dm->DsConf.OnStateChange = [this](TDataSource *) { mostraEstado(); };
    }

    // Insert and delete are never offered: the row belongs to the company.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir, QStringLiteral("ie"));

    // Typed text becomes upper case without accents, except where it is
    // kept as typed (the terminal's password, the SMS text, the sequence).
    SetKeyPreview(true);
    // The two settings edits are found by their table names; they are null when the table does not
    // build them.
    const QList<QWidget *> comoDigitado = {EditPDVPass, EditSMS, EditCliPadraoTCSeq,
                                           findChild<QWidget *>(QStringLiteral("DBEdit_conf_jasper_caminho")),
                                           findChild<QWidget *>(QStringLiteral("DBEdit_conf_jasper_banco"))};
    OnKeyPress = [this, comoDigitado](TObject *s, QChar &tecla) {
        // Key presses in the listed controls skip the form's text conversion.
        if (!comoDigitado.contains(focusWidget()))
            FormKeyPress(s, tecla);
    };
    OnKeyDown = [this](TObject *, quint16 &tecla, TShiftState) {
        TeclaForm(DMConf ? &DMConf->DsConf : nullptr, tecla, PageControl1, this);
    };
    // Both look controls up by name, so they run only after every control exists.
    criaFiltros();
    ligaMarcasDependentes();
    // Set before the wrapping below, which keeps it as the previous handler and calls it first.
    EditDias->OnExit = [this](TObject *s) { EditDiasExit(s); };
    // Leaving the rule's entry group for another control of the screen drops
    // what was half typed there.
    for (TWinControl *c : std::initializer_list<TWinControl *>{EditDias, MemoMens, EditSMS}) {
        // Any handler already set is kept and called before the check.
        const TNotifyEvent anterior = c->OnExit;
        c->OnExit = [this, anterior](TObject *s) {
            if (anterior)
                anterior(s);
            // The control that has the focus now; when it is none or lies outside the group, the
            // half-typed rule is cleared.
            QWidget *destino = QApplication::focusWidget();
            if (!destino || !GroupRegra->isAncestorOf(destino))
                LimpaRegra();
        };
    }
    // Enter in the automatic-printing grid is handled by EnterGrade.
    DBGridEsi->OnKeyPress = [this](TObject *, QChar &tecla) { EnterGrade(DBGridEsi, tecla); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *) { Grava(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    SbDir->OnClick = [this](TObject *s) { SbDirClick(s); };
    SbDir1->OnClick = [this](TObject *s) { SbDir1Click(s); };
    bbTestar->OnClick = [this](TObject *s) { bbTestarClick(s); };
    EditSMS->OnKeyPress = [this](TObject *, QChar &tecla) {
        if (tecla == QLatin1Char('\r')) {
            // Enter is consumed so that no character reaches the edit, and the rule is saved.
            tecla = QChar();
            GravaRegra();
        }
    };
    DBGridRegua->OnDblClick = [this](TObject *s) { DBGridReguaDblClick(s); };
}

TFormConf::~TFormConf()
{
    // The data module outlives the screen, so its callbacks into this form are removed before the
    // form is destroyed.
    if (DMConf) {
        DMConf->PreencheTela = {};
        DMConf->DsConf.OnStateChange = {};
    }
    if (FormConf == this)
        FormConf = nullptr;
}

void TFormConf::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    if (!DMConf)
        return;
    // Closed before the parameter is set, so the open runs with the current company.
    DMConf->QueryConf.Close();
    DMConf->QueryConf.Params[0].SetValue(CodigoEmpresa);
    DMConf->QueryConf.Open();
    // Needs the fields that only exist once the dataset is open.
    constroiPaineis();
    IniciaForm(this, nullptr);
    PageControl1->setCurrentIndex(0);
    mostraEstado();
}

// The list panels and the blocking note need the fields, which exist once
// the datasets are open.
void TFormConf::constroiPaineis()
{
    // Built only once per form, since the form is freed when it closes.
    if (m_memoBloqueio)
        return;
    TDMConf *dm = DMConf;
    // Reads and writes the note by the default row's ccpcod with its own statements, outside the
    // cached updates.
    m_memoBloqueio = std::make_unique<TMemoCRUD>(
        MemoCliPadraoBloqObs, dm->QConfCliPadrao.FieldByName(QStringLiteral("ccpcod")),
        QStringLiteral("select ccpbloqobs from confclipadrao where ccpcod = :0"),
        QStringLiteral("update confclipadrao set ccpbloqobs = :0 where ccpcod = :1"));
    m_memoBloqueio->Carregar();

    m_painelTC = std::make_unique<TPainelGRID>(DBGridCliPadraoTC);
    auto *lookupTC = new TCriadorLookup(EditCliPadraoTCCod, {EditCliPadraoTCDes},
                                        findChild<TButton *>(QStringLiteral("bbCliPadraoTC")),
                                        formconf::provedor(formconf::kTcCodigo, formconf::kTcBusca));
    m_painelTC->DefinirLookup(lookupTC);
    // The entry edits of the collection types are tied to the panel's fields through the lookup.
    m_painelTC->AdicionarCampo(dm->QConfCliPadraoTC.FieldByName(QStringLiteral("ccptctccod")), EditCliPadraoTCCod, 0, 0);
    m_painelTC->AdicionarCampo(dm->QConfCliPadraoTC.FieldByName(QStringLiteral("tcdes")), EditCliPadraoTCDes, 1, 0);
    m_painelTC->AdicionarCampo(dm->QConfCliPadraoTC.FieldByName(QStringLiteral("ccptcseq")), EditCliPadraoTCSeq, 2, 0);

    m_painelPDV = std::make_unique<TPainelGRID>(DBGridPDV);
    const std::pair<const char *, TEdit *> campos[] = {
        {"pdvdes", EditPDVDes}, {"pdvnum", EditPDVNum}, {"pdvcxcod", EditPDVCx}, {"pdvclipadrao", EditPDVCliP},
        {"pdvip", EditPDVIP},   {"pdvdb", EditPDVDB},   {"pdvporta", EditPDVPorta}, {"pdvusu", EditPDVUsu},
        {"pdvpass", EditPDVPass}};
    for (const auto &[campo, controle] : campos)
        m_painelPDV->AdicionarCampo(dm->QueryPDVi.FieldByName(QString::fromLatin1(campo)), controle,
                                    controle == EditPDVDes ? 0 : controle == EditPDVPass ? 2 : 1, 0);
}

void TFormConf::FormClose(TObject *Sender, TCloseAction &Action)
{
    if (DMConf) {
        const TDataSetState estado = DMConf->QueryConf.State();
        // The question is asked only while the row is being edited; saving or discarding runs the
        // passed callbacks, and a false result keeps the screen open.
        if (!kv::ConfirmaFechamento(estado == dsEdit || estado == dsInsert, [this] { return Grava(); },
                                    [this] { Desiste(); })) {
            Action = caNone;
            return;
        }
        // Only once the question let the screen go: pending printers would
        // otherwise be dropped before they could be saved.
        DMConf->QImpressora.Close();
    }
    TFormBase::FormClose(Sender, Action);
    // The form is destroyed once it has closed.
    Action = caFree;
}

void TFormConf::mostraEstado()
{
    if (!DMConf)
        return;
    // The rights decide Alterar and Gravar; new and delete are disabled right after.
    HabilitaBotoes(&DMConf->DsConf, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // Never offered, whatever the rights row says.
    tbNovo->setEnabled(false);
    tbExcluir->setEnabled(false);
    const TDataSetState estado = DMConf->QueryConf.State();
    const bool editando = estado == dsEdit || estado == dsInsert;
    SbDir->setEnabled(editando);
    MemoMensNF->SetReadOnly(!editando);
    MemoObsRomaneio->SetReadOnly(!editando);
    ComboOrdemMap->setEnabled(editando);
    // Typing in the printer grids starts an edit only while the row is being edited.
    DMConf->DSImpressora.AutoEdit = editando;
    DMConf->DSEsi.AutoEdit = editando;
    for (TDBGrid *g : {DBGridImpr, DBGridEsi}) {
        g->SetReadOnly(!editando);
        // Read-only grids use the info colour.
        g->SetColor(editando ? clWindow : clInfoBk);
    }
    // Lookup buttons and the unbound entry controls work only in edit, not in insert.
    const bool alterando = estado == dsEdit;
    for (const char *botao : {"bbCli", "bbRca", "bbOpnf", "bbTc", "bbCx", "bbCxEfet", "bbPlPg", "bbCliPadraoPlpg",
                              "bbCliPadraoLP", "bbCliPadraoTC", "bbUsuGerente", "bbLp", "bbCLP", "bbContaTransCred",
                              "bbContaTransDeb", "bbOPNFNFce", "bbOPNFPV"})
        if (TButton *b = findChild<TButton *>(QString::fromLatin1(botao)))
            b->setEnabled(alterando);
    for (QWidget *w : std::initializer_list<QWidget *>{EditCliPadraoTCCod, EditCliPadraoTCDes, EditCliPadraoTCSeq,
                                                       cbInterINIHora, cbInterINIMin, cbInterINISegundo, cbInterFIMHora,
                                                       cbInterFIMMin, cbInterFIMSegundo})
        w->setEnabled(alterando);
}

void TFormConf::PreencheTela()
{
    TQuery &conf = DMConf->QueryConf;
    const QVariant empresa = conf.FieldByName(QStringLiteral("confempparcod"))->Value();
    // With no row, or no company code, both memos and their remembered texts are cleared.
    if (conf.IsEmpty() || empresa.isNull()) {
        MemoMensNF->Clear();
        MemoObsRomaneio->Clear();
        formconf::mensagemLembrada().clear();
        formconf::romaneioLembrado().clear();
    } else {
        // The memos are read from the database, not from the row's cached fields.
        formconf::mensagemLembrada() =
            RetornaValor(QStringLiteral("select confmensnf from conf where confempparcod = :0"), empresa).toString();
        formconf::romaneioLembrado() =
            RetornaValor(QStringLiteral("select conf_obs_romaneio from conf where confempparcod = :0"), empresa)
                .toString();
        MemoMensNF->SetText(formconf::mensagemLembrada());
        MemoObsRomaneio->SetText(formconf::romaneioLembrado());
    }
    // The stored order starts at 1 and the combo at 0: a stored 2 selects the second item.
    ComboOrdemMap->SetItemIndex(conf.FieldByName(QStringLiteral("conf_ordem_map"))->AsInteger() - 1);
    // The thirteen columns of this query fill the thirteen edits in their order, so a column added
    // or moved must change the edit list too.
    PreencheControles(
        QStringLiteral(
            "Select (select pardes from par where parcod=conf_cli_pvvarejo) as cli,(select pardes from par where "
            "parcod=conf_rca_pvvarejo) as rca,(select opnfdes from opnf where opnfcod=conf_opnf_pvvarejo) as "
            "opnf,(select tcdes from tc where tccod=conf_tc_pvvarejo) as tc, (select cxdes from cx where "
            "cxcod=conf_cx_pvvarejo) as cx, (select plpgdes from plpg where plpgcod = conf_pp_pvvarejo) as pp, "
            "(select pardes from par where parcod=conf_pv_usu_gerente) as usuge, (select lpdes from lp where "
            "lpcod=conflpecf) as lpdes, (select clpdes from clp where clpcod=conflpclpecf) as clpdes "
            ",clipadraoplpg.plpgdes as clipadrao_plpgdes ,clipadraolp.lpdes as clipadrao_lpdes ,(select opnfdes "
            "from opnf where opnfcod=conf_pdv.conf_pdvopnfnf) as opnfdesnf,(select opnfdes from opnf where "
            "opnfcod=conf_pdv.conf_pdvopnfdoc) as opnfdespv From conf      left join confclipadrao on 1 = 1      "
            "left join plpg clipadraoplpg on ccpplpgcod = clipadraoplpg.plpgcod      left join confclipadraolp on "
            "ccplpempparcod = confempparcod      left join lp clipadraolp on clipadraolp.lpcod = ccplplpcod      "
            "left join pdv.conf conf_pdv on conf_pdv.conf_pdvempparcod = confempparcod Where confempparcod = :0"),
        empresa,
        {EditCliDes, EditRcaDes, EditOpnfDes, EditTcDes, EditCxDes, EditPlPgDes, EditUsuGerenteDes, EditlpDes,
         EditCLPDes, EditCliPadraoPlpgDes, EditCliPadraoLPDes, EditOPNFNFceDes, EditOPNFPVDes});
    // The transfer accounts show their descriptions through their lookups.
    const std::pair<const char *, TEdit *> contas[] = {{"confcontacredtransfcx", EditContaTransCredDes},
                                                       {"confcontadebtransfcx", EditContaTransDebDes}};
    for (const auto &[campo, descricao] : contas) {
        // An empty code clears the description; otherwise the text is read as a number for the
        // lookup.
        const QString codigo = conf.FieldByName(QString::fromLatin1(campo))->AsString();
        descricao->SetText(codigo.isEmpty()
                               ? QString()
                               : RetornaValor(QStringLiteral("select conta_descricao from conta where conta_id=:0"),
                                              codigo.toInt())
                                     .toString());
    }
    formconf::mostraIntervalo(conf.FieldByName(QStringLiteral("confhorarioinireceberfv"))->AsString(), cbInterINIHora,
                              cbInterINIMin, cbInterINISegundo);
    formconf::mostraIntervalo(conf.FieldByName(QStringLiteral("confhorariofimreceberfv"))->AsString(), cbInterFIMHora,
                              cbInterFIMMin, cbInterFIMSegundo);
    // Reloads the blocking note for the row just loaded.
    if (m_memoBloqueio)
        m_memoBloqueio->Carregar();
    // Runs after the row load, so the check box already shows the new value.
    mostraLayoutMapa();
}

void TFormConf::tbAlterarClick(TObject *)
{
    TQuery &conf = DMConf->QueryConf;
    // With no row there is nothing to edit.
    if (conf.IsEmpty())
        return;
    // Entering edit also puts the per-company lists into edit, or into insert when they are empty.
    conf.Edit();
    // The rule and terminal lists take their rows through their own entry
    // controls: an empty row put in by the edit would be saved as a blank.
    for (TQuery *lista : {&DMConf->QueryConfReguaCob, &DMConf->QueryPDVi})
        if (lista->State() == dsInsert)
            lista->Cancel();
    mostraEstado();
}

bool TFormConf::Grava()
{
    TDMConf *dm = DMConf;
    TQuery &conf = dm->QueryConf;
    TQuery *listas[] = {&dm->QImpressora, &dm->QEsi, &dm->QConfCliPadrao, &dm->QConfCliPadraoLP,
                        &dm->QConfCliPadraoTC, &dm->QueryConfReguaCob, &dm->QueryPDV, &dm->QueryPDVi};
    // A save that does not go through gives the screen back as the user left
    // it, still being edited, with every change pending; the blocking note
    // goes back to the text last written, so that a failure at the commit
    // does not leave it taken as written and the next save writes it.
    std::vector<TDataSet *> datasets{&conf};
    datasets.insert(datasets.end(), std::begin(listas), std::end(listas));
    // Records the datasets and the blocking note, so that Restaura can put them back as they were
    // before this save.
    kv::TelaDigitada digitada(this, datasets);
    if (m_memoBloqueio)
        digitada.Guarda(*m_memoBloqueio);
    digitada.AoRestaurar([this] { mostraEstado(); });
    try {
        // The unbound controls are written into the row before it is posted.
        if (conf.State() == dsEdit || conf.State() == dsInsert) {
            // The combo index plus one, matching the load: the second item is stored as 2.
            conf.FieldByName(QStringLiteral("conf_ordem_map"))->SetAsInteger(ComboOrdemMap->ItemIndex() + 1);
            conf.FieldByName(QStringLiteral("confhorarioinireceberfv"))
                ->SetAsString(formconf::intervalo(cbInterINIHora, cbInterINIMin, cbInterINISegundo));
            conf.FieldByName(QStringLiteral("confhorariofimreceberfv"))
                ->SetAsString(formconf::intervalo(cbInterFIMHora, cbInterFIMMin, cbInterFIMSegundo));
            conf.Post();
        }
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        digitada.Restaura();
        Mensagem(QString::fromUtf8(e.what()), 4);
        return false;
    }

    const QVariant empresa = conf.FieldByName(QStringLiteral("confempparcod"))->Value();
    // The texts are taken before the transaction so that the same values are written and
    // remembered.
    const QString mensagem = MemoMensNF->Text();
    const QString romaneio = MemoObsRomaneio->Text();
    try {
        TControleTransacao::IniciarTransacao(this);
        // The conf row is applied first, then the memos, the lists and the note, all in the same
        // transaction.
        if (conf.UpdatesPending())
            conf.ApplyUpdates();
        if (mensagem != formconf::mensagemLembrada())
            ExecutaSQL(QStringLiteral("update conf set confmensnf = :0 where confempparcod = :1"),
                       QVariantList{mensagem, empresa});
        if (romaneio != formconf::romaneioLembrado())
            ExecutaSQL(QStringLiteral("update conf set conf_obs_romaneio = :0 where confempparcod = :1"),
                       QVariantList{romaneio, empresa});
        // Closed lists are skipped, such as the printers after the screen was closed.
        for (TQuery *q : listas)
            if (q->Active() && q->UpdatesPending())
                q->ApplyUpdates();
        if (m_memoBloqueio)
            m_memoBloqueio->Gravar();
        // Any failure before or during the commit rolls everything back, restores the screen and
        // keeps every cached change pending.
        TControleTransacao::ConfirmarTransacao(this);
    } catch (const std::exception &e) {
        TControleTransacao::DesfazerTransacao(this);
        digitada.Restaura();
        Mensagem(QString::fromUtf8(e.what()), 4);
        return false;
    }
    digitada.Gravada();
    // Remembered only once committed, so a failed save writes them again.
    formconf::mensagemLembrada() = mensagem;
    formconf::romaneioLembrado() = romaneio;
    // Caches are cleared only after the commit, so a failed save leaves them for the next attempt.
    conf.CommitUpdates();
    for (TQuery *q : listas)
        if (q->Active())
            q->CommitUpdates();
    mostraEstado();
    return true;
}

void TFormConf::Desiste()
{
    TQuery &conf = DMConf->QueryConf;
    // Leaves edit and then drops the cached changes of the row.
    conf.Cancel();
    conf.CancelUpdates();
    // Reopening the row reloads every list and drops their changes.
    conf.Close();
    conf.Open();
    mostraEstado();
}

void TFormConf::SbDirClick(TObject *)
{
    // The chosen folder goes into the installation edit.
    EscolheDiretorio(DBEditDirInst);
}

void TFormConf::SbDir1Click(TObject *)
{
    QFileDialog dialogo(this, QStringLiteral("Selecione o Logo"), kv::PastaPrograma());
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setDefaultSuffix(QStringLiteral("jpg"));
    dialogo.setNameFilters({QStringLiteral("Arquivos JPG (*.jpg)"), QStringLiteral("Todos os Arquivos (*.*)")});
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    // A cancelled dialog or no chosen file changes nothing.
    if (kv::execModal(dialogo) != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return;
    TField *campo = DMConf->QueryConf.FieldByName(QStringLiteral("confdirlogoinicial"));
    const TDataSetState estado = DMConf->QueryConf.State();
    // Written only while the row is being edited; otherwise the choice is discarded.
    if (estado == dsEdit || estado == dsInsert)
        campo->SetAsString(dialogo.selectedFiles().first());
}

void TFormConf::bbTestarClick(TObject *)
{
    TQuery &conf = DMConf->QueryConf;
    // Reads the fields as they stand, so unsaved edits are used in the test.
    const auto valor = [&conf](const char *campo) { return conf.FieldByName(QString::fromLatin1(campo))->AsString(); };
    kv::ComponenteEmailSmtp mail;
    mail.Host = valor("conf_regua_host");
    bool ok = false;
    // A port that is not a number, empty included, falls back to 25.
    mail.Port = valor("conf_regua_porta").trimmed().toInt(&ok);
    if (!ok)
        mail.Port = 25;
    mail.Username = valor("conf_regua_email");
    mail.Password = valor("conf_regua_email_senha");
    mail.From = valor("conf_regua_from");
    mail.FromName = valor("conf_regua_assunto");
    // Only "S" turns SSL or TLS on; any other value leaves them off.
    mail.SetSSL = valor("conf_regua_ssl") == QLatin1String("S");
    mail.SetTLS = valor("conf_regua_tsl") == QLatin1String("S");
    mail.ReadingConfirmation = true;
    // The test message is sent to the configured account itself.
    mail.AddAddress(valor("conf_regua_email"), valor("conf_regua_email"));
    // The body is one stored rule message of the company, read from the database, so rules not yet
    // saved are not used.
    mail.SetBody(RetornaValor(QStringLiteral("select confreguacob_mensagem from confreguacob where "
                                             "confreguacob_empparcod = :0 limit 1"),
                              conf.FieldByName(QStringLiteral("confempparcod"))->Value())
                     .toString());
    mail.Send();
}

void TFormConf::EditDiasExit(TObject *)
{
    // A text that is no whole number offers no row; storing it is refused.
    int dias = 0;
    // Empty or non-numeric text offers nothing.
    if (!kv::LeInteiroDigitado(EditDias->Text(), &dias))
        return;
    TQuery &regras = DMConf->QueryConfReguaCob;
    // Locate also makes the matching rule the current row.
    if (!regras.Locate(QStringLiteral("confreguacob_dias"), dias))
        return;
    const QString escolha = RegistroExistente();
    if (escolha == QLatin1String("mrAlterar")) {
        // The stored message is added to what the memo already holds, and the SMS text replaces
        // the edit's text.
        MemoMens->appendPlainText(regras.FieldByName(QStringLiteral("confreguacob_mensagem"))->AsString());
        EditSMS->SetText(regras.FieldByName(QStringLiteral("confreguacob_sms"))->AsString());
    } else if (escolha == QLatin1String("mrExcluir")) {
        // The deletion stays in the cache until the screen is saved.
        regras.Delete();
    }
}

void TFormConf::GravaRegra()
{
    TQuery &regras = DMConf->QueryConfReguaCob;
    // The days are counted from the due date, negative before it: "-3" is
    // not 3 and "1,5" is not 15. A text that is no whole number is refused
    // with the entry kept as typed.
    if (EditDias->Text().trimmed().isEmpty())
        return;
    int dias = 0;
    if (!kv::LeInteiroDigitado(EditDias->Text(), &dias)) {
        Mensagem(kv::MensagemValorInvalido(QStringLiteral("Dias")), 4);
        EditDias->SetFocus();
        return;
    }
    // The grid is not repainted while the row is moved, filled and posted.
    regras.DisableControls();
    // A rule with the same days is updated; otherwise a new one is appended, so days never repeat
    // in the list.
    if (regras.Locate(QStringLiteral("confreguacob_dias"), dias))
        regras.Edit();
    else
        regras.Append();
    regras.FieldByName(QStringLiteral("confreguacob_dias"))->SetAsInteger(dias);
    regras.FieldByName(QStringLiteral("confreguacob_mensagem"))->SetAsString(MemoMens->Text());
    regras.FieldByName(QStringLiteral("confreguacob_sms"))->SetAsString(EditSMS->Text());
    // The post only caches the row; Grava writes it.
    regras.Post();
    regras.EnableControls();
    // The entry is cleared once the rule is stored.
    LimpaRegra();
}

void TFormConf::LimpaRegra()
{
    EditDias->SetText(QString());
    MemoMens->Clear();
    EditSMS->SetText(QString());
}

// Shown from the check box's state, which follows the row: on a click and
// each time the row is loaded again.
void TFormConf::mostraLayoutMapa()
{
    // When the map box is missing, the layout controls are hidden.
    const auto *mapa = findChild<TDBCheckBox *>(QStringLiteral("Check_confmappv"));
    for (const char *nome : {"Label_confmappvlay", "DBEdit_confmappvlay"})
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(nome)))
            w->setVisible(mapa && mapa->isChecked());
}

void TFormConf::criaFiltros()
{
    const auto filtro = [this](const char *nome) {
        QWidget *w = findChild<QWidget *>(QString::fromLatin1(nome));
        return w ? new TCompCtrl(w) : nullptr;
    };
    // Money fields accept numbers; the day and count fields accept digits only. Names the table
    // does not build are skipped.
    for (const char *nome : {"DBEdit_ccpvllim", "DBEdit_ccpvlminped", "DBEdit_ccpvlminbol", "DBEdit_ccpdespbol"})
        if (TCompCtrl *c = filtro(nome))
            c->AceitarNumeros();
    for (const char *nome : {"DBEdit_ccpdiasvenclim", "DBEdit_ccppzmax", "DBEdit_confbloqclisemvenda"})
        if (TCompCtrl *c = filtro(nome))
            c->AceitarDigitos();
    (new TCompCtrl(MemoCliPadraoBloqObs))->AceitarMaiusculasSemAcento();
    // The sequence gets a filter with no rule set here.
    new TCompCtrl(EditCliPadraoTCSeq);
}

// The check boxes whose meaning depends on another: the map layout exists
// only for the map by order, and grouping distinct collections needs the
// grouped posting (and a fixed cash register per employee).
void TFormConf::ligaMarcasDependentes()
{
    const auto marca = [this](const char *campo) {
        return findChild<TDBCheckBox *>(QStringLiteral("Check_") + QString::fromLatin1(campo));
    };
    if (TDBCheckBox *mapa = marca("confmappv")) {
        connect(mapa, &QCheckBox::clicked, this, [this] { mostraLayoutMapa(); });
        mostraLayoutMapa();
    }
    TDBCheckBox *agrupa = marca("conf_agrup_doc_baixa");
    TDBCheckBox *distintas = marca("conf_permite_agrup_cob_dist");
    TDBCheckBox *alteraCaixa = marca("conf_alt_cx_func");
    // The links need all three boxes.
    if (!agrupa || !distintas || !alteraCaixa)
        return;
    // The other box follows through its field, so the change is saved.
    const auto poe = [](TDBCheckBox *caixa, bool marcada) {
        // The field is changed only when the box differs and the dataset is being edited; the box
        // then follows through its binding.
        TField *f = caixa->Field();
        TDataSet *ds = f ? f->DataSet() : nullptr;
        if (caixa->isChecked() == marcada || !ds || (ds->State() != dsEdit && ds->State() != dsInsert))
            return;
        f->SetAsString(marcada ? caixa->ValueChecked() : caixa->ValueUnchecked());
    };
    // Unchecking grouped posting or the cash register box also unchecks distinct collections.
    for (TDBCheckBox *exigida : {agrupa, alteraCaixa})
        connect(exigida, &QCheckBox::clicked, this, [exigida, distintas, poe] {
            if (!exigida->isChecked())
                poe(distintas, false);
        });
    // Checking distinct collections checks grouped posting, but not the cash register box.
    connect(distintas, &QCheckBox::clicked, this, [agrupa, distintas, poe] {
        if (distintas->isChecked())
            poe(agrupa, true);
    });
}

void TFormConf::DBGridReguaDblClick(TObject *)
{
    TQuery &regras = DMConf->QueryConfReguaCob;
    if (regras.IsEmpty())
        return;
    // Loads the days of the current rule into the entry, so that leaving the edit offers to change
    // or delete that rule.
    EditDias->SetText(regras.FieldByName(QStringLiteral("confreguacob_dias"))->AsString());
    EditDias->setFocus();
}
