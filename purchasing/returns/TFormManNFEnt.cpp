/*
 * Lets the user view and correct an entry invoice that is already stored. tbBuscarClick picks a
 * note, and Abre loads its header into the edits and its items into GridItens, whose column index
 * is the position in kColunasManNF. tbAlterarClick turns on m_editando, and habilita opens the
 * fields. While editing, each grid change re-checks that row's tax codes and recomputes the
 * totals. tbGravarClick validates the partner, carrier, key, dates, codes and totals, builds a
 * kv::GravacaoManNF for kv::GravaManutencaoNotaEntrada, and then calls Abre again. The per-row
 * state (m_chavesItens, m_outrasDesp, m_codigosAceitos) and m_textosCarregados are filled by Abre
 * and read when saving.
 */
#include "purchasing/returns/TFormManNFEnt.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasData.h"
#include "core/RotinasDominio.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DigitacaoDecimal.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "purchasing/entry/RegrasOperacaoEntrada.h"
#include "purchasing/returns/RotinasRetorno.h"

#include <QVariantList>

// Global handle to the open form; the destructor clears it only when it still points at that
// instance.
TFormManNFEnt *FormManNFEnt = nullptr;

namespace {

using kv::Decimal;

// The item grid: caption, column ("" for a computed one), editable.
struct ColunaManNF {
    const char *titulo, *coluna;
    bool editavel;
};
// The order of the entries is the grid's column order: a column number anywhere in this file is an
// index into this table. Each computed "Calc" column sits right after its stored value, which
// mostraTotaisItens relies on by writing to ColunaGrade(valor) + 1.
const ColunaManNF kColunasManNF[] = {
    {"Código", "nfiprocod", false},        {"Embalagem", "nfiuvecod", false},
    {"Ref", "proref", false},              {"Produto", "prodes", false},
    {"Qtde", "nfiqtde", false},            {"Mult", "nfiuvemult", false},
    {"Valor", "nfivl", true},              {"Vl.Desc", "nfivldesc", false},
    {"Cred.ICMS.NF", "nfiaprovcredicms", true}, {"Créd.ICMS.Pro", "estaprovcredicms", false},
    {"CFOP", "nficfopcod", true},          {"CSOSN", "nficsosncod", true},
    {"CST.ICMS", "nficstcod", true},       {"BC.ICMS", "nfibcicms", true},
    {"Aliq.ICMS", "nfialiqicms", true},    {"Vl.ICMS", "nfivlicms", true},
    {"BC.ICMS.Subst", "nfibcicmsst", true}, {"ICMS.Subst", "nfivlicmsst", true},
    {"CST.Pis/Cofins", "nficstpiscofinscod", true}, {"BC.PIS", "nfibcpis", true},
    {"Aliq.PIS", "nfialiqpis", true},      {"BC.QT.PIS", "nfibcqtpis", true},
    {"Vl.Pauta.PIS", "nfivlpautapis", true}, {"Vl.PIS", "nfivlpis", true},
    {"Vl.PIS.Calc", "", false},            {"BC.COFINS", "nfibccofins", true},
    {"Aliq.COFINS", "nfialiqcofins", true}, {"BC.QT.COFINS", "nfibcqtcofins", true},
    {"Vl.Pauta.COFINS", "nfivlpautacofins", true}, {"Vl.COFINS", "nfivlcofins", true},
    {"Vl.COFINS.Calc", "", false},         {"CST.IPI", "nficstipicod", true},
    {"Aliq. IPI", "nfialiqipi", true},     {"Valor IPI", "nfivlipi", true},
    {"Isento", "nfivlisento", true},       {"Vl.Outros", "nfivloutros", true},
    {"Desp.Não.Rat", "nfivldespnrat", true}, {"Desp.Rat", "nfivldesprat", false},
    {"Frete", "nfivlfrete", true},         {"Seguro", "nfivlseguro", false},
    {"Cod.Beneficio", "nficbenef", true},
};
// Item columns that are codes or texts, not amounts.
const QStringList kTextosManNF{"nfiaprovcredicms", "nficfopcod", "nficsosncod", "nficstcod", "nficstpiscofinscod",
                               "nficstipicod", "nficbenef", "prodes", "proref", "estaprovcredicms", "nfiprocod",
                               "nfiuvecod"};

// The code columns, each checked by its lookup.
bool colunaDeCodigoManNF(int coluna)
{
    // Only these four columns get a lookup; CSOSN and the benefit code are texts that are saved
    // without a check.
    static const QStringList codigos{"nficfopcod", "nficstcod", "nficstpiscofinscod", "nficstipicod"};
    return coluna >= 0 && coluna < static_cast<int>(std::size(kColunasManNF))
           && codigos.contains(QLatin1String(kColunasManNF[coluna].coluna));
}

// The amount columns: every stored column that is not a code or a text.
bool colunaDeValorManNF(int coluna)
{
    // The check on *coluna skips the computed columns, whose name is empty. So "nfivl" counts as
    // an amount, while "nficfopcod" and the "Vl.PIS.Calc" column do not.
    return coluna >= 0 && coluna < static_cast<int>(std::size(kColunasManNF)) && *kColunasManNF[coluna].coluna
           && !kTextosManNF.contains(QLatin1String(kColunasManNF[coluna].coluna));
}

TEdit *campoManNF(QWidget *pai, const char *rotulo, int x, int y, int largura, bool leitura = false)
{
    // Converts the UTF-8 caption for kv::EditRotulado; an empty caption is used for the
    // description fields that sit beside a code field.
    return kv::EditRotulado(pai, QString::fromUtf8(rotulo), x, y, largura, leitura);
}

QString textoDecimalManNF(const QVariant &v)
{
    Decimal d;
    // A null value or one Decimal cannot read gives an empty text, not zero.
    if (v.isNull() || !Decimal::fromVariant(v, &d))
        return QString();
    // Shows amounts with a decimal comma, so a stored 17.5 appears as "17,5".
    return d.toString().replace(QLatin1Char('.'), QLatin1Char(','));
}

// A typed amount ("17.5" and "17,5" alike): empty is no value; anything
// else that is not a number refuses naming the field.
QVariant valorDigitadoManNF(const QString &texto, const QString &campo)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QVariant();
    Decimal d;
    // The result is Decimal::toString of the parsed number, so the caller gets one canonical text
    // whether a point or a comma was typed.
    if (!kv::LeNumeroDigitado(t, &d))
        throw Exception(ValorInvalidoCampo(campo));
    return d.toString();
}

Decimal decimalManNF(const QVariant &v)
{
    Decimal d;
    // A null or unreadable value leaves the default-constructed Decimal, so it adds nothing to a
    // sum.
    if (!v.isNull())
        Decimal::fromVariant(v, &d);
    return d;
}

QDateTime dataDigitadaManNF(const QString &texto, const QString &campo)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    // The formats go from most to least precise. A typed day/month/year with no time fails the
    // first two formats and is read by the third, with the time at midnight.
    for (const char *f : {"dd/MM/yyyy hh:mm:ss", "dd/MM/yyyy hh:mm", "dd/MM/yyyy"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    // Reached only for non-empty text that no format accepts; the caller's try block shows the
    // message naming the field.
    throw Exception(ValorInvalidoCampo(campo));
}

} // namespace

TFormManNFEnt::TFormManNFEnt(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormManNFEnt"));
    SetCaption(QStringLiteral("Manutenção de Notas de Entrada"));
    resize(1000, 680);
    PanelTitulo = new TPanel(this, TituloRotina());
    PanelTitulo->SetAlign(alTop);
    PanelTitulo->SetHeight(26);
    // Creates the toolbar and stores each button in the member named beside it, so the handlers
    // below can be attached.
    ToolBar1 = kv::BarraPadrao(
        this, {{&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"}, {&tbBuscar, "tbBuscar"}, {&tbSair, "tbSair"}}, 90,
        36);
    auto *c = new TPanel(this);
    c->SetAlign(alClient);
    // Operation, number and series are created read-only and are not in habilita's list, so they
    // can never be edited here.
    EditOperacao = campoManNF(c, "Operação", 8, 4, 260, true);
    EditNumero = campoManNF(c, "Número", 276, 4, 80, true);
    EditSerie = campoManNF(c, "Série", 364, 4, 50, true);
    EditDtEmissao = campoManNF(c, "Dt.Emissão", 422, 4, 130);
    EditDtSaida = campoManNF(c, "Dt.Saída", 560, 4, 130);
    EditDtLancamento = campoManNF(c, "Dt.Lançamento", 698, 4, 150);
    // The partner caption is a separate label because Abre replaces it with the operation's
    // partner label.
    LabelParceiro = new TLabel(c, QStringLiteral("Parceiro"));
    LabelParceiro->SetBounds(8, 48, 70, 16);
    EditParceiro = new TEdit(c);
    EditParceiro->SetBounds(8, 64, 70, 24);
    EditParceiroDes = campoManNF(c, "", 86, 48, 260, true);
    EditParceiroFan = campoManNF(c, "", 354, 48, 180, true);
    EditCNPJ = campoManNF(c, "CNPJ", 542, 48, 140, true);
    EditMunicipio = campoManNF(c, "Município", 690, 48, 200, true);
    auto *lModelo = new TLabel(c, QStringLiteral("Modelo"));
    lModelo->SetBounds(8, 92, 120, 16);
    ComboModelo = new TComboBox(c);
    ComboModelo->SetBounds(8, 108, 120, 24);
    // Index 0 is model 55. Abre picks the index from the stored model, and tbGravarClick saves the
    // first two characters of the chosen text.
    ComboModelo->SetItems({QStringLiteral("55 - NFe"), QStringLiteral("01 - Formulário")});
    EditChave = campoManNF(c, "Chave", 136, 92, 360);
    EditTipoFrete = campoManNF(c, "Tipo de Frete", 504, 92, 80, true);
    EditPesoLiq = campoManNF(c, "Peso Liquido", 592, 92, 90);
    EditPesoBruto = campoManNF(c, "Peso Bruto", 690, 92, 90);
    EditEspecieVolume = campoManNF(c, "Especie do Volume", 788, 92, 110);
    EditVolume = campoManNF(c, "Volume", 906, 92, 80);
    EditTransp = campoManNF(c, "Transportadora", 8, 136, 70);
    bbTransp = new TBitBtn(c, QStringLiteral("..."));
    bbTransp->SetBounds(80, 152, 24, 24);
    EditTranspDes = campoManNF(c, "", 108, 136, 260, true);
    EditBCICMS = campoManNF(c, "B.Calc. ICMS", 8, 180, 110);
    EditVlICMS = campoManNF(c, "Valor do ICMS", 126, 180, 110);
    EditBCICMSST = campoManNF(c, "B.Calc ICMS ST", 244, 180, 110);
    EditVlICMSST = campoManNF(c, "Valor do ICMS ST", 362, 180, 110);
    EditVlPro = campoManNF(c, "Valor dos Produtos", 480, 180, 110);
    EditVlFrete = campoManNF(c, "Valor do Frete", 598, 180, 110);
    EditVlIPI = campoManNF(c, "Valor Total do IPI", 716, 180, 110);
    // These totals start read-only and habilita never unlocks them. tbGravarClick still reads them
    // for the totals check but leaves them out of the saved header.
    EditVlSeguro = campoManNF(c, "Valor do Seguro", 8, 224, 110, true);
    EditOutrasDesp = campoManNF(c, "Outras Despesas", 126, 224, 110, true);
    EditDesconto = campoManNF(c, "Desconto", 244, 224, 110, true);
    EditIsento = campoManNF(c, "Isento", 362, 224, 110, true);
    EditOutros = campoManNF(c, "Outros", 480, 224, 110, true);
    EditVlTotal = campoManNF(c, "Valor Total da Nota :", 598, 224, 130, true);
    auto *lObs = new TLabel(c, QStringLiteral("Observação"));
    lObs->SetBounds(736, 224, 200, 16);
    MemoObs = new TMemo(c);
    MemoObs->SetBounds(736, 240, 250, 60);
    GridItens = new TStringGrid(c);
    GridItens->SetBounds(8, 308, 980, 260);
    QStringList titulos;
    for (const ColunaManNF &k : kColunasManNF)
        titulos << QString::fromUtf8(k.titulo);
    // The column count comes from the table, so the grid and kColunasManNF can never disagree on
    // indexes.
    GridItens->SetColCount(static_cast<int>(titulos.size()));
    GridItens->SetTitles(titulos);
    LabelTotais = new TLabel(c, QString());
    LabelTotais->SetBounds(8, 572, 980, 40);

    // The carrier lookup. The first query gets the name for a typed code; the second searches by
    // name. Both accept only suppliers of type 'TR', the same rule tbGravarClick checks again
    // before saving.
    new TCriadorLookup(EditTransp, {EditTranspDes}, bbTransp,
                       ProvedorSQL(QStringLiteral("select pardes from forn join par on forparcod = :0 and "
                                                  "fortforcod='TR' and forparcod=parcod"),
                                   QStringLiteral("select forparcod as cod,cast(pardes as varchar(254)) as Razao from "
                                                  "forn join par on pardes like :0 and fortforcod='TR' and "
                                                  "forparcod=parcod order by pardes")));
    tbBuscar->OnClick = [this](TObject *) { tbBuscarClick(); };
    tbAlterar->OnClick = [this](TObject *) { tbAlterarClick(); };
    tbGravar->OnClick = [this](TObject *) { tbGravarClick(); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    EditDtSaida->OnExit = [this](TObject *) { EditDtSaidaExit(); };
    // Enter moves along the item's editable columns and, after the last,
    // to the next item, instead of leaving the grid as in the other fields.
    IsentaTeclaPressionada(GridItens);
    // Replacing k with an empty QChar swallows the key, so the grid does not also act on it.
    GridItens->OnKeyPress = [this](TObject *, QChar &k) {
        if (k == QChar(13)) {
            k = QChar();
            ProximaCelulaEditavel();
        } else if (k == QLatin1Char(' ') && m_editando && colunaDeCodigoManNF(GridItens->currentColumn())) {
            k = QChar();
            BuscaCodigoItem(GridItens->currentRow(), GridItens->currentColumn());
        } else if (k == QLatin1Char('.') && colunaDeValorManNF(GridItens->currentColumn())) {
            k = QLatin1Char(',');  // the keypad's point in an amount
        }
    };
    // Marks the header amount fields for decimal entry, read-only ones included.
    for (TEdit *e : {EditPesoLiq, EditPesoBruto, EditVolume, EditBCICMS, EditVlICMS, EditBCICMSST, EditVlICMSST,
                     EditVlPro, EditVlFrete, EditVlIPI, EditVlSeguro, EditOutrasDesp, EditDesconto, EditIsento,
                     EditOutros, EditVlTotal})
        kv::MarcaDigitacaoDecimal(e);
    // Any cell write re-enters here. m_conferindo stops the totals' own writes to the Calc
    // columns, and BuscaCodigoItem's restores, from starting another check. ConfereCodigoItem runs
    // before the flag is set, so it relies on BuscaCodigoItem setting it around its own write.
    QObject::connect(GridItens, &QTableWidget::cellChanged, this, [this](int linha, int coluna) {
        if (!m_editando || m_conferindo)
            return;
        ConfereCodigoItem(linha, coluna);
        m_conferindo = true;
        mostraTotaisItens();
        m_conferindo = false;
    });
    // Key preview lets the form see Escape before the focused control does.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == VK_ESCAPE) {
            k = 0;
            Desistir();
        }
    };
    // Outside edit mode the form closes freely. In edit mode an answer of 7 closes without saving,
    // 6 closes only if the save succeeds, and any other answer keeps the form open.
    OnCloseQuery = [this](TObject *, bool &pode) {
        if (!m_editando)
            return;
        const int r = Mensagem(QStringLiteral("Deseja salvar alterações antes de sair?"), 2);
        pode = r == 7 || (r == 6 && tbGravarClick());
    };
    // Sets the buttons and fields to match the state before any note is open.
    habilita();
}

TFormManNFEnt::~TFormManNFEnt()
{
    // Clears the global only when it refers to this form, so closing another instance cannot
    // orphan the live one.
    if (FormManNFEnt == this)
        FormManNFEnt = nullptr;
}

void TFormManNFEnt::ProximaCelulaEditavel()
{
    // The search starts right of the current cell and wraps to column 0 of the next row. From
    // "Valor" (6) it skips "Vl.Desc" (7) and lands on "Cred.ICMS.NF" (8). From the last column it
    // goes to the next row's "Valor", the first editable column.
    const int colunas = static_cast<int>(std::size(kColunasManNF));
    // With no current cell, the row becomes 0 and the scan starts at column 0.
    int linha = qMax(0, GridItens->currentRow());
    for (int c = GridItens->currentColumn() + 1;; ++c) {
        if (c >= colunas) {
            if (linha + 1 >= GridItens->RowCount())
                return;  // the last item's last column: Enter stays there
            ++linha;
            c = 0;
        }
        if (kColunasManNF[c].editavel) {
            GridItens->setCurrentCell(linha, c);
            return;
        }
    }
}

// Linear search over the table names; an unknown name gives -1.
int TFormManNFEnt::ColunaGrade(const QString &coluna)
{
    int i = 0;
    for (const ColunaManNF &k : kColunasManNF) {
        if (coluna == QLatin1String(k.coluna))
            return i;
        ++i;
    }
    return -1;
}

void TFormManNFEnt::habilita()
{
    // Only these fields follow edit mode. The totals created read-only and the operation, number
    // and series fields stay locked.
    for (TEdit *e : {EditDtEmissao, EditDtSaida, EditDtLancamento, EditParceiro, EditChave, EditPesoLiq, EditPesoBruto,
                     EditEspecieVolume, EditVolume, EditTransp, EditBCICMS, EditVlICMS, EditVlFrete, EditVlIPI,
                     EditBCICMSST, EditVlICMSST, EditVlPro})
        e->SetReadOnly(!m_editando);
    MemoObs->SetReadOnly(!m_editando);
    ComboModelo->setEnabled(m_editando);
    bbTransp->setEnabled(m_editando);
    GridItens->setEditTriggers(m_editando ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
    // Sets the flags on every existing item, so each row Abre adds must already exist before this
    // runs. A cell is editable only while editing and only if its column is marked editable.
    for (int r = 0; r < GridItens->RowCount(); ++r) {
        int col = 0;
        for (const ColunaManNF &k : kColunasManNF) {
            if (QTableWidgetItem *it = GridItens->item(r, col)) {
                const Qt::ItemFlags base = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
                it->setFlags(m_editando && k.editavel ? base | Qt::ItemIsEditable : base);
            }
            ++col;
        }
    }
    // Alterar needs a loaded note (m_nfcod > 0), and Buscar is blocked while edits are pending.
    tbAlterar->SetEnabled(m_nfcod > 0 && !m_editando);
    tbGravar->SetEnabled(m_editando);
    tbBuscar->SetEnabled(!m_editando);
}

QString TFormManNFEnt::rotuloParceiro() const
{
    // Loads the rules of the current operation on each call; the label drives both the partner
    // caption and which register tbGravarClick checks.
    return kv::RegrasOperacaoEntrada(kv::CarregaOperacaoEntrada(m_operacao), false).rotuloParceiro;
}

// Maps a grid column to its lookup kind; any other column gives empty SQL, which callers treat as
// "no lookup". The callers pass type 2 for the search dialog and type 1 for the existence check.
QString TFormManNFEnt::sqlCodigoItem(int coluna, quint8 tipo) const
{
    if (coluna < 0 || coluna >= static_cast<int>(std::size(kColunasManNF)))
        return {};
    const QString nome = QLatin1String(kColunasManNF[coluna].coluna);
    kv::LookupEntrada campo;
    if (nome == QLatin1String("nficfopcod"))
        campo = kv::LookupEntrada::CFOP;
    else if (nome == QLatin1String("nficstcod"))
        campo = kv::LookupEntrada::CST;
    else if (nome == QLatin1String("nficstpiscofinscod"))
        campo = kv::LookupEntrada::CSTPisCofins;
    else if (nome == QLatin1String("nficstipicod"))
        campo = kv::LookupEntrada::CSTIPI;
    else
        return {};
    kv::ContextoLookupEntrada contexto;
    contexto.empresa = CodigoEmpresa;
    // The CFOP origin comes from the partner code as typed; non-numeric text becomes 0 through
    // toInt.
    contexto.origemCFOP = kv::OrigemCFOPEntrada(EditParceiro->Text().trimmed().toInt(), CodigoEmpresa);
    return kv::SQLLookupEntrada(campo, tipo, contexto);
}

void TFormManNFEnt::BuscaCodigoItem(int linha, int coluna)
{
    const QString sql = sqlCodigoItem(coluna, 2);
    if (sql.isEmpty() || linha < 0)
        return;
    QStringList escolhida;
    const bool escolheu = kv::EscolheLinhaBusca(sql, escolhida) && !escolhida.isEmpty();
    // operator[] creates an empty entry when none exists. If the search is cancelled, the cell is
    // put back to the last accepted code, or emptied.
    QString &aceito = m_codigosAceitos[{linha, coluna}];
    if (escolheu)
        aceito = escolhida.value(0).trimmed();
    // The write is guarded so the cellChanged handler does not check the restored or chosen code a
    // second time.
    m_conferindo = true;
    GridItens->SetCells(coluna, linha, aceito);
    m_conferindo = false;
}

void TFormManNFEnt::ConfereCodigoItem(int linha, int coluna)
{
    if (!colunaDeCodigoManNF(coluna))
        return;
    const QString sql = sqlCodigoItem(coluna, 1);
    const QString codigo = GridItens->Cells(coluna, linha).trimmed();
    // A code equal to the last accepted one is not queried again; this includes every code as
    // loaded by Abre.
    if (sql.isEmpty() || codigo == m_codigosAceitos.value({linha, coluna}))
        return;
    // An emptied cell is accepted without a query. A code that is not found opens the search
    // instead, so the cell ends up holding a chosen code or the previous accepted one. For
    // example, typing a missing CFOP and cancelling the search puts back the code that was there
    // before.
    if (codigo.isEmpty() || ExisteRegistro(sql, codigo)) {
        m_codigosAceitos[{linha, coluna}] = codigo;
        return;
    }
    BuscaCodigoItem(linha, coluna);
}

void TFormManNFEnt::tbBuscarClick()
{
    QStringList linha;
    // Lists the company's notes whose operation has nature 'E', excluding status 'EX', newest
    // first. :0 is the text typed in the search, matched against nfcod; :1 is the company.
    const QString sql = QStringLiteral(
        "select nfcod,nfnum as Número,cast(nfserie as varchar(4)) as Série,nfparcod as CódForn,pardes as "
        "Fornecedor,parfan as Fantasia,nfcadhorario as DtEmissão,nfvl as Valor,cast(mundes||'-'||munufsigla as "
        "varchar(40)) as Município from nf join par on parcod = nfparcod and nfempparcod = :1 join opnf on opnfcod = "
        "nfopnfcod and opnfnat = 'E' and nfsta <> 'EX' left join mun on muncod = parmuncod where cast(nfcod as "
        "varchar(254)) like :0 order by nfcod desc");
    // The first field of the chosen row is nfcod.
    if (kv::EscolheLinhaBuscaParametros(sql, QVariantList{CodigoEmpresa}, linha) && !linha.isEmpty())
        Abre(linha.value(0).toInt());
}

void TFormManNFEnt::Abre(int nfcod)
{
    const auto nf = AbreConsulta(
        QStringLiteral("select nf.*, (select Cast(opnfdes||' '||'-'||' '||Cast(opnfsta as varchar(2)) as varchar(254)) "
                       "from opnf where opnfcod = nfopnfcod) as opnfdes, pardes, parfan, parcnpjcpf, mundes || '-' || "
                       "munufsigla as municipio, (select parfan from par t where t.parcod = nftranspcod) as transp, "
                       "(select nfechave from nfe where nfenfcod = nfcod) as chave from nf join par on parcod = nfparcod "
                       "left join mun on muncod = parmuncod where nfcod = :0"),
        nfcod);
    // An unknown code leaves the form exactly as it was.
    if (nf->IsEmpty())
        return;
    m_nfcod = nfcod;
    // Leaving edit mode here lets Desistir and a successful save both use Abre to drop unsaved
    // changes.
    m_editando = false;
    const auto t = [&](const char *c) { return nf->FieldByName(QLatin1String(c))->AsString(); };
    const auto dt = [&](const char *c, const char *f) {
        TField *x = nf->FieldByName(QLatin1String(c));
        return x->IsNull() ? QString() : x->AsDateTime().toString(QLatin1String(f));
    };
    const auto v = [&](const char *c) {
        TField *x = nf->FieldByName(QLatin1String(c));
        return x->IsNull() ? QString() : textoDecimalManNF(x->AsDecimal().toVariant());
    };
    m_operacao = nf->FieldByName(QStringLiteral("nfopnfcod"))->AsInteger();
    // Loads the operation's data under its code before rotuloParceiro reads the partner label for
    // it.
    CarregaOperacaoAtual(m_operacao);
    EditOperacao->SetText(t("opnfdes"));
    EditNumero->SetText(t("nfnum"));
    EditSerie->SetText(t("nfserie"));
    EditDtEmissao->SetText(dt("nfdtemi", "dd/MM/yyyy"));
    EditDtSaida->SetText(dt("nfdtsai", "dd/MM/yyyy"));
    EditDtLancamento->SetText(dt("nfcadhorario", "dd/MM/yyyy hh:mm:ss"));
    LabelParceiro->SetCaption(rotuloParceiro());
    EditParceiro->SetText(t("nfparcod"));
    EditParceiroDes->SetText(t("pardes"));
    EditParceiroFan->SetText(t("parfan"));
    EditCNPJ->SetText(t("parcnpjcpf"));
    EditMunicipio->SetText(t("municipio"));
    // Any stored model other than "55" is shown as the form model.
    ComboModelo->SetItemIndex(t("nfmodelo").trimmed() == QLatin1String("55") ? 0 : 1);
    EditChave->SetText(t("chave"));
    // Any freight type other than "C" is shown as FOB.
    EditTipoFrete->SetText(t("nftipofrete").trimmed() == QLatin1String("C") ? QStringLiteral("CIF")
                                                                             : QStringLiteral("FOB"));
    EditPesoLiq->SetText(v("nfpesoliq"));
    EditPesoBruto->SetText(v("nfpesobruto"));
    EditEspecieVolume->SetText(t("nfespecievolume"));
    EditVolume->SetText(v("nfvol"));
    EditTransp->SetText(nf->FieldByName(QStringLiteral("nftranspcod"))->IsNull() ? QString() : t("nftranspcod"));
    EditTranspDes->SetText(t("transp"));
    const std::pair<TEdit *, const char *> valores[] = {
        {EditBCICMS, "nfbcicms"},     {EditVlICMS, "nfvlicms"},       {EditVlFrete, "nfvlfrete"},
        {EditVlIPI, "nfvlipi"},       {EditBCICMSST, "nfbcicmsst"},   {EditVlICMSST, "nfvlicmsst"},
        {EditVlPro, "nfvlpro"},       {EditVlSeguro, "nfvlseguro"},   {EditOutrasDesp, "nfvloutrasdesp"},
        {EditDesconto, "nfvldesc"},   {EditIsento, "nfvlisento"},     {EditOutros, "nfvloutros"},
        {EditVlTotal, "nfvl"}};
    for (const auto &[e, col] : valores)
        e->SetText(v(col));
    MemoObs->SetText(t("nfobs"));
    // The date texts as shown are kept so that tbGravarClick writes only dates the user changed;
    // an unchanged date keeps its stored time, which the day-only fields do not show.
    m_textosCarregados.clear();
    m_textosCarregados.insert(QStringLiteral("nfdtemi"), EditDtEmissao->Text());
    m_textosCarregados.insert(QStringLiteral("nfdtsai"), EditDtSaida->Text());
    m_textosCarregados.insert(QStringLiteral("nfcadhorario"), EditDtLancamento->Text());

    const auto itens = AbreConsulta(QStringLiteral("select nfi.*, prodes, proref, estaprovcredicms from nfi join pro on "
                                                   "procod = nfiprocod left join est on estprocod = nfiprocod and "
                                                   "estempparcod = nfinfempparcod where nfinfcod = :0 order by nfiseq, "
                                                   "nfiprocod, nfiuvecod"),
                                    nfcod);
    // Per-row state goes by grid row. m_chavesItens holds the product and packaging that identify
    // each item, and m_outrasDesp holds nfivloutrasdesp, which has no grid column but is needed in
    // the totals check.
    m_chavesItens.clear();
    m_outrasDesp.clear();
    m_codigosAceitos.clear();
    GridItens->SetRowCount(0);
    // Grows the grid one row per item in item-sequence order, so row r always matches entry r of
    // the lists above.
    for (int r = 0; !itens->Eof(); itens->Next(), ++r) {
        GridItens->SetRowCount(r + 1);
        m_chavesItens.append({itens->FieldByName(QStringLiteral("nfiprocod"))->AsInteger(),
                              itens->FieldByName(QStringLiteral("nfiuvecod"))->AsInteger()});
        m_outrasDesp << itens->FieldByName(QStringLiteral("nfivloutrasdesp"))->AsDecimal();
        int col = 0;
        for (const ColunaManNF &k : kColunasManNF) {
            QString texto;
            if (*k.coluna) {
                TField *f = itens->FieldByName(QLatin1String(k.coluna));
                texto = f->IsNull() ? QString()
                        : kTextosManNF.contains(QLatin1String(k.coluna)) ? f->AsString().trimmed()
                                                                          : textoDecimalManNF(f->AsDecimal().toVariant());
            }
            // Loaded codes count as accepted, so only codes the user changes are checked.
            if (colunaDeCodigoManNF(col))
                m_codigosAceitos[{r, col}] = texto;
            GridItens->SetCells(col++, r, texto);
        }
    }
    mostraTotaisItens();
    habilita();
}

void TFormManNFEnt::mostraTotaisItens()
{
    Decimal bc, icms, bcst, icmsst, vl, ipi;
    // Cells are read with kv::LeNumeroDigitado as typed. An empty or unreadable cell leaves x at
    // its default and adds nothing.
    for (int r = 0; r < GridItens->RowCount(); ++r) {
        const auto d = [&](const char *c) {
            Decimal x;
            kv::LeNumeroDigitado(GridItens->Cells(ColunaGrade(QLatin1String(c)), r), &x);
            return x;
        };
        bc += d("nfibcicms");
        icms += d("nfivlicms");
        bcst += d("nfibcicmsst");
        icmsst += d("nfivlicmsst");
        vl += d("nfivl");
        ipi += d("nfivlipi");
        // The computed PIS and COFINS of the row, beside their stored values.
        for (const auto &[bcCol, aliq, qt, pauta, valor] :
             {std::tuple{"nfibcpis", "nfialiqpis", "nfibcqtpis", "nfivlpautapis", "nfivlpis"},
              std::tuple{"nfibccofins", "nfialiqcofins", "nfibcqtcofins", "nfivlpautacofins", "nfivlcofins"}}) {
            // With a positive base, the tax is rate / 100 × base: a base of 1000 at 1,65 gives
            // 16,50. Otherwise it is quantity base × unit rate: 10 units at 0,50 gives 5,00.
            const Decimal calc = d(bcCol) > Decimal() ? (d(aliq) / 100) * d(bcCol) : d(qt) * d(pauta);
            // Writes to the computed column just after the stored value, so the user can compare
            // the two.
            GridItens->SetCells(ColunaGrade(QLatin1String(valor)) + 1, r, calc.format(u"#,##0.00"));
        }
    }
    // Header-style totals from the items, shown for the user to compare with the header fields.
    LabelTotais->SetCaption(QStringLiteral("Base ICMS: %1   Valor ICMS: %2   Base ICMS ST: %3   Valor ICMS ST: %4   "
                                           "Valor Produtos: %5   Valor IPI: %6")
                                .arg(bc.format(u"#,##0.00"), icms.format(u"#,##0.00"), bcst.format(u"#,##0.00"),
                                     icmsst.format(u"#,##0.00"), vl.format(u"#,##0.00"), ipi.format(u"#,##0.00")));
}

void TFormManNFEnt::tbAlterarClick()
{
    // Editing needs a loaded note; this matches the button state set by habilita.
    if (m_nfcod <= 0)
        return;
    m_editando = true;
    habilita();
}

void TFormManNFEnt::Desistir()
{
    // Outside edit mode, Escape closes the form; inside it, Escape reverts the form to the stored
    // note.
    if (!m_editando) {
        Close();
        return;
    }
    // Any answer other than 6 keeps the edits.
    if (Mensagem(QStringLiteral("Deseja realmente desistir da operação?"), 16) != 6)
        return;
    // Reloading discards every unsaved change and leaves edit mode.
    Abre(m_nfcod);
}

void TFormManNFEnt::EditDtSaidaExit()
{
    if (!m_editando)
        return;
    // Only warns and moves focus back; nothing here blocks saving, which tbGravarClick checks on
    // its own terms.
    try {
        const QDateTime emissao = dataDigitadaManNF(EditDtEmissao->Text(), QStringLiteral("Dt.Emissão"));
        const QDateTime saida = dataDigitadaManNF(EditDtSaida->Text(), QStringLiteral("Dt.Saída"));
        const QDateTime lancamento = dataDigitadaManNF(EditDtLancamento->Text(), QStringLiteral("Dt.Lançamento"));
        // A parse error goes to the catch and is shown. An empty emission or exit date skips both
        // checks.
        if (!emissao.isValid() || !saida.isValid())
            return;
        if (kv::SaidaAntesDaEmissao(emissao, saida)) {
            Mensagem(QStringLiteral("A data de saída não pode ser anterior à data de emissão."), 4);
            EditDtSaida->SetFocus();
        } else if (lancamento.isValid() && saida.date() > lancamento.date()
                   && kv::TipoDaOperacao(m_operacao) != QLatin1String("EF")) {
            Mensagem(QStringLiteral("A data de saída não pode ser posterior à data de cadastro."), 4);
            EditDtSaida->SetFocus();
        }
    } catch (const std::exception &e) {
        MostrarExcecao(this, e);
    }
}

bool TFormManNFEnt::tbGravarClick()
{
    // Returns true only after a completed save; the close query uses this to decide whether the
    // form may close.
    if (!m_editando)
        return false;
    try {
        // The partner in the register the operation names, as the goods entry does.
        const QString rotulo = rotuloParceiro();
        // Picks the register to check the partner in from the operation's partner label; any label
        // other than the two named ones checks suppliers.
        const QString sqlParceiro =
            rotulo == QLatin1String(kv::RotuloCliente)
                ? QStringLiteral("select pardes from cli join par on cliparcod= :0 and cliparcod=parcod")
            : rotulo == QLatin1String(kv::RotuloParceiro)
                ? QStringLiteral("select pardes from par where parcod = :0")
                : QStringLiteral("select pardes from forn join par on forparcod= :0 and forparcod=parcod");
        bool ok = false;
        const int parceiro = EditParceiro->Text().trimmed().toInt(&ok);
        // Text that is not a number fails through ok, so it gives the same "inexistente" message
        // as an unknown code.
        if (!ok || RetornaValor(sqlParceiro, parceiro).toString().isEmpty())
            throw Exception(QStringLiteral("Código \"") + rotulo + QStringLiteral("\" inexistente!"));
        if (!EditTransp->Text().trimmed().isEmpty()
            && RetornaValor(QStringLiteral("select pardes from forn join par on forparcod = :0 and fortforcod='TR' and "
                                           "forparcod=parcod"),
                            EditTransp->Text().trimmed().toInt())
                   .toString()
                   .isEmpty())
            throw Exception(QStringLiteral("Código \"Transportadora\" inexistente!"));
        if (m_operacao <= 0)
            throw Exception(QStringLiteral("Informe a operação da nota fiscal."));
        // The first two characters of the combo text, "55" or "01".
        const QString modelo = ComboModelo->Text().left(2);

        kv::GravacaoManNF g;
        g.nfcod = m_nfcod;
        g.usuario = CodigoUsuario;
        g.observacao = MemoObs->Text();
        g.chave = EditChave->Text().trimmed();
        const QString status =
            RetornaValor(QStringLiteral("select opnfsta from opnf where opnfcod = :0"), m_operacao).toString().trimmed();
        // The key is checked against number and series only for model 55 with a key filled in, and
        // not for operations with status "G".
        if (status != QLatin1String("G") && modelo == QLatin1String("55") && !g.chave.isEmpty()) {
            const QString recusa = kv::RecusaChaveManNF(g.chave, EditNumero->Text().toInt(), EditSerie->Text());
            if (!recusa.isEmpty())
                throw Exception(recusa);
        }
        // Malformed dates throw here and abort the save; empty ones pass as invalid QDateTime
        // values into the date rules.
        const QDateTime emissao = dataDigitadaManNF(EditDtEmissao->Text(), QStringLiteral("Dt.Emissão"));
        const QDateTime saida = dataDigitadaManNF(EditDtSaida->Text(), QStringLiteral("Dt.Saída"));
        const QDateTime lancamento = dataDigitadaManNF(EditDtLancamento->Text(), QStringLiteral("Dt.Lançamento"));
        const QString recusaDatas = kv::RecusaDatasManNF(emissao, saida, DataHoraServidor());
        if (!recusaDatas.isEmpty())
            throw Exception(recusaDatas);
        const kv::PerguntaSaidaManNF pergunta = kv::PerguntaDataSaidaManNF(emissao.date(), saida.date());
        // Declining the question aborts quietly, returning false without a message.
        if (pergunta != kv::PerguntaSaidaManNF::Nenhuma
            && Mensagem(kv::TextoPerguntaSaidaManNF(pergunta), 16) != 6)
            return false;

        // The items as the grid holds them.
        QList<QMap<QString, Decimal>> somas;
        // Builds one kv::ItemManNF per grid row. Only editable columns are saved, but every amount
        // column, read-only ones included, is parsed into soma for the totals check. A malformed
        // cell in any amount column therefore stops the save.
        for (int r = 0; r < GridItens->RowCount(); ++r) {
            kv::ItemManNF item;
            item.produto = m_chavesItens.value(r).first;
            item.embalagem = m_chavesItens.value(r).second;
            QMap<QString, Decimal> soma;
            int col = 0;
            for (const ColunaManNF &k : kColunasManNF) {
                const QString coluna = QLatin1String(k.coluna);
                const QString texto = GridItens->Cells(col++, r).trimmed();
                if (coluna.isEmpty())
                    continue;
                if (kTextosManNF.contains(coluna)) {
                    // Text columns are saved only when editable, as null when empty; product,
                    // reference and description are just shown.
                    if (k.editavel)
                        item.valores.insert(coluna, texto.isEmpty() ? QVariant() : QVariant(texto));
                    continue;
                }
                const QVariant valor = valorDigitadoManNF(texto, QString::fromUtf8(k.titulo));
                soma.insert(coluna, decimalManNF(valor));
                if (k.editavel)
                    item.valores.insert(coluna, valor);
            }
            // Adds the stored value that has no grid column, so the totals check sees it beside
            // the grid amounts.
            soma.insert(QStringLiteral("nfivloutrasdesp"), m_outrasDesp.value(r));
            // Checks every filled code again against the partner read at save time, since the
            // partner may have changed after the cell checks were done.
            for (const auto &[coluna, campo] : {std::pair{"nficfopcod", kv::LookupEntrada::CFOP},
                                                std::pair{"nficstcod", kv::LookupEntrada::CST},
                                                std::pair{"nficstpiscofinscod", kv::LookupEntrada::CSTPisCofins},
                                                std::pair{"nficstipicod", kv::LookupEntrada::CSTIPI}}) {
                const QString codigo = item.valores.value(QLatin1String(coluna)).toString();
                if (codigo.isEmpty())
                    continue;
                kv::ContextoLookupEntrada contexto;
                contexto.empresa = CodigoEmpresa;
                contexto.origemCFOP = kv::OrigemCFOPEntrada(parceiro, CodigoEmpresa);
                if (!ExisteRegistro(kv::SQLLookupEntrada(campo, 1, contexto), codigo))
                    throw Exception(QStringLiteral("Código \"")
                                    + QString::fromUtf8(kColunasManNF[ColunaGrade(QLatin1String(coluna))].titulo)
                                    + QStringLiteral("\" inexistente!"));
            }
            const QString aprov = item.valores.value(QStringLiteral("nfiaprovcredicms")).toString();
            // The ICMS credit flag may be empty, "S" or "N"; anything else stops the save.
            if (!aprov.isEmpty() && aprov != QLatin1String("S") && aprov != QLatin1String("N"))
                throw Exception(QStringLiteral("Valor inválido para o campo. Informe \"S\" ou \"N\"!"));
            somas << soma;
            g.itens << item;
        }
        QMap<QString, Decimal> cabecalho;
        const std::tuple<TEdit *, const char *, const char *> campos[] = {
            {EditBCICMS, "nfbcicms", "B.Calc. ICMS"},         {EditVlICMS, "nfvlicms", "Valor do ICMS"},
            {EditVlFrete, "nfvlfrete", "Valor do Frete"},     {EditVlIPI, "nfvlipi", "Valor Total do IPI"},
            {EditBCICMSST, "nfbcicmsst", "B.Calc ICMS ST"},   {EditVlICMSST, "nfvlicmsst", "Valor do ICMS ST"},
            {EditVlPro, "nfvlpro", "Valor dos Produtos"},     {EditVlSeguro, "nfvlseguro", "Valor do Seguro"},
            {EditDesconto, "nfvldesc", "Desconto"},           {EditIsento, "nfvlisento", "Isento"}};
        // All ten header amounts, read-only ones included, go to kv::RecusaTotaisManNF together
        // with each row's soma; an empty field adds a default Decimal.
        for (const auto &[e, col, rotulo] : campos)
            cabecalho.insert(QLatin1String(col),
                             decimalManNF(valorDigitadoManNF(e->Text(), QString::fromUtf8(rotulo))));
        const QString recusaTotais = kv::RecusaTotaisManNF(cabecalho, somas);
        if (!recusaTotais.isEmpty())
            throw Exception(recusaTotais);
        // The product and note totals are shown from the same map that supplies the saved values
        // below.
        EditVlPro->SetText(textoDecimalManNF(cabecalho.value(QStringLiteral("nfvlpro")).toVariant()));
        EditVlTotal->SetText(textoDecimalManNF(cabecalho.value(QStringLiteral("nfvl")).toVariant()));

        // The header: dates only where they changed (their time is kept).
        const std::pair<const char *, QDateTime> datas[] = {
            {"nfdtemi", emissao}, {"nfdtsai", saida}, {"nfcadhorario", lancamento}};
        const std::pair<TEdit *, const char *> textos[] = {
            {EditDtEmissao, "nfdtemi"}, {EditDtSaida, "nfdtsai"}, {EditDtLancamento, "nfcadhorario"}};
        // A date is written only if its text differs from what Abre showed. An emptied date is
        // then saved as null, and an unchanged one keeps its stored time.
        for (int i = 0; i < 3; ++i)
            if (textos[i].first->Text() != m_textosCarregados.value(QLatin1String(textos[i].second)))
                g.cabecalho.insert(QLatin1String(datas[i].first),
                                   datas[i].second.isValid() ? QVariant(datas[i].second) : QVariant());
        g.cabecalho.insert(QStringLiteral("nfparcod"), parceiro);
        g.cabecalho.insert(QStringLiteral("nfmodelo"), modelo);
        g.cabecalho.insert(QStringLiteral("nfpesoliq"), valorDigitadoManNF(EditPesoLiq->Text(), QStringLiteral("Peso Liquido")));
        g.cabecalho.insert(QStringLiteral("nfpesobruto"), valorDigitadoManNF(EditPesoBruto->Text(), QStringLiteral("Peso Bruto")));
        g.cabecalho.insert(QStringLiteral("nfespecievolume"), EditEspecieVolume->Text());
        g.cabecalho.insert(QStringLiteral("nfvol"), valorDigitadoManNF(EditVolume->Text(), QStringLiteral("Volume")));
        // An empty carrier is saved as null rather than 0.
        g.cabecalho.insert(QStringLiteral("nftranspcod"),
                           EditTransp->Text().trimmed().isEmpty() ? QVariant() : QVariant(EditTransp->Text().trimmed().toInt()));
        // Only header amounts the user could edit are written; seguro, desconto and isento are
        // never written here.
        for (const auto &[e, col, rotulo] : campos)
            if (!e->ReadOnly())
                g.cabecalho.insert(QLatin1String(col), cabecalho.value(QLatin1String(col)).toString());
        // The product total and the note total are always written, whether or not their fields are
        // editable.
        g.cabecalho.insert(QStringLiteral("nfvlpro"), cabecalho.value(QStringLiteral("nfvlpro")).toString());
        g.cabecalho.insert(QStringLiteral("nfvl"), cabecalho.value(QStringLiteral("nfvl")).toString());
        kv::GravaManutencaoNotaEntrada(g);
    } catch (const EAbort &) {
        return false;
    } catch (const std::exception &e) {
        MostrarExcecao(this, e);
        return false;
    }
    // Reloading after a save shows the note as stored and ends edit mode.
    Abre(m_nfcod);
    return true;
}
