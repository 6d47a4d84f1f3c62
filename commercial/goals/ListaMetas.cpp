/*
 * Defines the goal lists for clients, sellers and support sellers as DefinicaoListaMetas values.
 * It also defines a form that opens one such list of parties with their goal columns in a cached
 * grid, and writes each posted row to its table with an upsert from AfterPost. F9 sets one typed
 * value in the selected column on every row, and F10 adjusts the third column by a percentage.
 * Both go through alteraTodas, which edits and posts each row, so every row is written by the same
 * AfterPost path. The client definition sets no list query, so its form opens nothing on show
 * unless AbreLista is called with a query. Printing lays out fixed-width text lines on a canvas
 * and shows the pages in a modal preview.
 */
#include "commercial/goals/ListaMetas.h"

#include "commercial/goals/RotinasMeta.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/PerguntaTexto.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TGridCustomizado.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/report/CanvasRave.h"
#include "platform/report/Pintura.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ModalScript.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

namespace kv {

namespace listametas {

// These are the Windows virtual-key codes for F9 and F10.
constexpr quint16 kF9 = 120;
constexpr quint16 kF10 = 121;
// Shown when printing is asked for before a list is open.
const char *const kSemSelecao = "VOCÊ DEVE PRIMEIRO SELECIONAR UM R.C.A E A LOCALIDADE.";

// The apoio flag chooses the support-seller table, its key and its eight goal columns; otherwise
// the seller table with four columns is used.
DefinicaoListaMetas definicaoVendedores(bool apoio)
{
    DefinicaoListaMetas d;
    d.tabela = apoio ? QStringLiteral("meta_vendedor_apoio") : QStringLiteral("meta_rca");
    d.chave = apoio ? QStringLiteral("mva_rcaparcod") : QStringLiteral("mr_rcaparcod");
    d.colunaCodigo = QStringLiteral("rcaparcod");
    d.caixaGrade = QStringLiteral("Parâmetros");
    d.colunas = {{QStringLiteral("rcaparcod"), QStringLiteral("Código")},
                 {QStringLiteral("pardes"), QStringLiteral("Nome")}};
    if (apoio) {
        d.gravadas = QStringList{QStringLiteral("mva_valor_ativo"),       QStringLiteral("mva_valor_passivo"),
                                 QStringLiteral("mva_mix_ativo"),         QStringLiteral("mva_mix_passivo"),
                                 QStringLiteral("mva_bonus_valor_ativo"), QStringLiteral("mva_bonus_valor_passivo"),
                                 QStringLiteral("mva_bonus_mix_ativo"),   QStringLiteral("mva_bonus_mix_passivo")};
        const char *const titulos[] = {"Mt.Valor.Ativo",    "Mt.Valor.Passivo",    "Mt.Mix.Ativo",
                                       "Mt.Mix.Passivo",    "Bonus.Valor.Ativo",   "Bonus.Valor.Passivo",
                                       "Bonus.Mix.Ativo",   "Bonus.Mix.Passivo"};
        // Titles pair with the stored columns by index, so both arrays must keep the same length
        // and order.
        for (int i = 0; i < d.gravadas.size(); ++i)
            d.colunas.emplace_back(d.gravadas[i], QString::fromUtf8(titulos[i]));
        // Only the four value and mix goals, active and passive, are written as 0 when empty. The
        // bonus columns stay null.
        d.zeroSeVazio = d.gravadas.mid(0, 4);
        d.valorRelatorio = QStringLiteral("mva_valor_ativo");
        d.mixRelatorio = QStringLiteral("mva_mix_passivo");
    } else {
        d.gravadas = QStringList{QStringLiteral("mr_valor"), QStringLiteral("mr_mix"), QStringLiteral("mr_bonus_valor"),
                                 QStringLiteral("mr_bonus_mix")};
        const char *const titulos[] = {"Mt.Valor", "Mt.Mix", "Bonus.Mt.Valor", "Bonus.Mt.Mix"};
        for (int i = 0; i < d.gravadas.size(); ++i)
            d.colunas.emplace_back(d.gravadas[i], QString::fromUtf8(titulos[i]));
        // Here only mr_valor and mr_mix become 0 when empty.
        d.zeroSeVazio = d.gravadas.mid(0, 2);
        d.valorRelatorio = QStringLiteral("mr_valor");
        d.mixRelatorio = QStringLiteral("mr_mix");
    }
    // For the seller list this gives "select
    // rcaparcod,pardes,mr_valor,mr_mix,mr_bonus_valor,mr_bonus_mix from rca join par on
    // rcaparcod=parcod and parsit='A' left join meta_rca on rcaparcod=mr_rcaparcod group by" the
    // same columns, "order by pardes,rcaparcod". Only parties with status A are listed. The left
    // join keeps sellers with no goal row, whose goal columns come back null.
    const QString campos = QStringLiteral("rcaparcod,pardes,") + d.gravadas.join(QLatin1Char(','));
    d.sqlLista = QStringLiteral("select ") + campos + QStringLiteral(" from rca join par on rcaparcod=parcod and "
                                                                     "parsit='A' left join ")
                 + d.tabela + QStringLiteral(" on rcaparcod=") + d.chave + QStringLiteral(" group by ") + campos
                 + QStringLiteral(" order by pardes,rcaparcod");
    d.tituloRelatorio = QStringLiteral("METAS DOS R.C.A.s");
    d.tituloPrimeiraColuna = QStringLiteral("R.C.A.s ");
    d.tituloPrevia = QStringLiteral("Metas dos R.C.A.s");
    return d;
}

// The walk over every row, the list and its controls put back afterwards.
class Percurso
{
public:
    // The bookmark is taken before the controls are disabled. The destructor returns to it only if
    // it is still valid, and re-enables the controls even when the walk throws.
    explicit Percurso(TDataSet &ds) : m_ds(ds), m_marca(ds.GetBookmark()) { ds.DisableControls(); }
    ~Percurso()
    {
        if (m_ds.BookmarkValid(m_marca))
            m_ds.GotoBookmark(m_marca);
        m_ds.EnableControls();
    }
    Percurso(const Percurso &) = delete;
    Percurso &operator=(const Percurso &) = delete;

private:
    TDataSet &m_ds;
    TBookmark m_marca;
};

} // namespace listametas

const DefinicaoListaMetas &ListaMetasClientes()
{
    // The function-local static is built once, on first call, and the same reference is returned
    // afterwards.
    static const DefinicaoListaMetas d = [] {
        DefinicaoListaMetas c;
        c.nome = QStringLiteral("FrmMetaCLI");
        c.titulo = QStringLiteral("Manutenção de Meta Cliente");
        c.tituloPainel = QStringLiteral("DEFINIÇÃO DE META CLIENTE");
        c.caixaGrade = QStringLiteral("Clientes");
        c.tabela = QStringLiteral("meta_cliente");
        c.chave = QStringLiteral("mc_cliparcod");
        c.colunaCodigo = QStringLiteral("cliparcod");
        c.gravadas = QStringList{QStringLiteral("mc_valor"), QStringLiteral("mc_mix"), QStringLiteral("mc_bonus_valor"),
                                 QStringLiteral("mc_bonus_mix")};
        // Only mc_valor and mc_mix become 0 when empty.
        c.zeroSeVazio = c.gravadas.mid(0, 2);
        c.colunas = {{QStringLiteral("cliparcod"), QStringLiteral("Cliente")},
                     {QStringLiteral("pardes"), QStringLiteral("Razão")},
                     {QStringLiteral("mc_valor"), QStringLiteral("Mt.Venda")},
                     {QStringLiteral("mc_mix"), QStringLiteral("Mt.Mix")},
                     {QStringLiteral("mc_bonus_valor"), QStringLiteral("Bonus.Mt.Valor")},
                     {QStringLiteral("mc_bonus_mix"), QStringLiteral("Bonus.Mt.Mix")}};
        c.tituloRelatorio = QStringLiteral("METAS DOS CLIENTES");
        c.tituloPrimeiraColuna = QStringLiteral("CLIENTE ");
        c.tituloPrevia = QStringLiteral("Metas dos Clientes");
        c.valorRelatorio = QStringLiteral("mc_valor");
        c.mixRelatorio = QStringLiteral("mc_mix");
        return c;
    }();
    return d;
}

const DefinicaoListaMetas &ListaMetasVendedores()
{
    static const DefinicaoListaMetas d = [] {
        // The shared seller definition is copied and only the form's name and titles are replaced.
        DefinicaoListaMetas v = listametas::definicaoVendedores(false);
        v.nome = QStringLiteral("FrmMetaRCA");
        v.titulo = QStringLiteral("Manutenção de Meta Vendedor");
        v.tituloPainel = QStringLiteral("DEFINIÇÃO DE META VENDEDOR");
        return v;
    }();
    return d;
}

const DefinicaoListaMetas &ListaMetasVendedoresApoio()
{
    static const DefinicaoListaMetas d = [] {
        DefinicaoListaMetas v = listametas::definicaoVendedores(true);
        v.nome = QStringLiteral("FormMetaVendedorApoio");
        v.titulo = QStringLiteral("Manutenção de Meta Vendedor Apoio");
        v.tituloPainel = QStringLiteral("DEFINIÇÃO DE META VENDEDOR APOIO");
        return v;
    }();
    return d;
}

void GravaLinhaMetas(const TDataSet &lista, const DefinicaoListaMetas &d)
{
    // Parameters are positional. The key is :0 and each stored column takes the next index, so
    // with four columns the values read ":0,:1,:2,:3,:4".
    QStringList parametros{QStringLiteral(":0")}, atribuicoes;
    QVariantList valores{lista.FieldByName(d.colunaCodigo)->AsInteger()};
    for (const QString &coluna : d.gravadas) {
        const TField *f = lista.FieldByName(coluna);
        // valores.size() is read before appending, so each parameter's number is the position its
        // value will take.
        parametros << QLatin1Char(':') + QString::number(valores.size());
        // An empty cell in a zeroSeVazio column is sent as 0. Any other empty cell is sent as
        // null.
        valores << (f->IsNull() && d.zeroSeVazio.contains(coluna) ? QVariant(0) : f->Value());
        atribuicoes << coluna + QStringLiteral(" = excluded.") + coluna;
    }
    // The ON CONFLICT clause on the key column updates an existing goal row in place, which
    // requires a unique constraint on that column. Without a matching row, a new row is inserted.
    ExecutaSQL(QStringLiteral("insert into ") + d.tabela + QStringLiteral(" (") + d.chave + QLatin1Char(',')
                   + d.gravadas.join(QLatin1Char(',')) + QStringLiteral(") values (")
                   + parametros.join(QLatin1Char(',')) + QStringLiteral(") on conflict (") + d.chave
                   + QStringLiteral(") do update set ") + atribuicoes.join(QLatin1Char(',')),
               valores);
}

Decimal ReajustaMeta(const Decimal &valor, const Decimal &percentual)
{
    // The result is rounded to two decimals, half to even. For 1000 and 10 the result is 1100.00.
    // For 10.05 and -50 it is 502.5 / 100 = 5.025, which rounds to 5.02.
    return (valor * (Decimal(100) + percentual)).divide(Decimal(100), 2, Rounding::HalfEven);
}

std::vector<PaginaRel> RelatorioListaMetas(TDataSet &lista, const DefinicaoListaMetas &d)
{
    constexpr double kTopo = 0.6;
    constexpr double kEsquerda = 0.3;
    constexpr double kBase = 0.6;
    constexpr double kAlturaPagina = 29.7;
    // Before a counted line, a page holding more than this many breaks.
    constexpr int kLimite = 63;

    CanvasRave canvas(2.54);
    canvas.Font()->SetName(QStringLiteral("DejaVu Sans Mono"));
    canvas.Font()->SetSize(10);
    const double altura = canvas.LineHeight();
    // Lines per page are the page height less the top and bottom margins, divided by the canvas
    // line height and truncated.
    const int linhasPagina = int((kAlturaPagina - kTopo - kBase) / altura);
    const QString traco = Replica(QLatin1Char('-'), 88);

    double y = kTopo;
    int contador = 0;
    auto linha = [&](const QString &texto) {
        y += altura;
        canvas.PrintLeft(kEsquerda, y, texto);
    };
    // cabecalho and quebra call each other through contada, so cabecalho is held in a
    // std::function declared before quebra and filled in afterwards.
    std::function<void()> cabecalho;
    auto quebra = [&] {
        linha(QLatin1Char(' ') + Replica(QLatin1Char('-'), 131));
        canvas.NewPage();
        y = kTopo;
        cabecalho();
    };
    auto contada = [&](const QString &texto) {
        // Each header counts two lines after resetting the counter. The break happens once the
        // counter reaches 64, so a page holds 62 list rows.
        if (contador > kLimite)
            quebra();
        linha(QLatin1Char(' ') + texto);
        ++contador;
    };
    cabecalho = [&] {
        contador = 0;
        linha(Alinha(QStringLiteral("Kelvora"), 88, QStringLiteral("d"), true));
        linha(traco);
        linha(d.tituloRelatorio);
        contada(Alinha(d.tituloPrimeiraColuna, 66, QStringLiteral("e"), true)
                + Alinha(QStringLiteral("VL VENDA "), 10, QStringLiteral("d"), true)
                + Alinha(QStringLiteral("QTD MIX "), 12, QStringLiteral("d"), true));
        contada(traco);
    };

    cabecalho();
    {
        // The scope ends the walk and restores the list's position and controls before the closing
        // line is printed.
        listametas::Percurso percurso(lista);
        const TField *codigo = lista.FieldByName(d.colunaCodigo);
        const TField *nome = lista.FieldByName(QStringLiteral("pardes"));
        const TField *valor = lista.FieldByName(d.valorRelatorio);
        const TField *mix = lista.FieldByName(d.mixRelatorio);
        for (lista.First(); !lista.Eof(); lista.Next())
            contada(Alinha(Decimal(codigo->AsInteger()).format(u"00000"), 7, QStringLiteral("d"), true)
                    + QLatin1Char('-') + Alinha(nome->AsString(), 58, QStringLiteral("e"), true)
                    + Alinha(valor->AsDecimal().format(u"#,##0.00"), 10, QStringLiteral("d"), true)
                    + Alinha(Decimal(mix->AsInteger()).format(u"00000"), 12, QStringLiteral("d"), true));
    }
    // The closing line moves to a new page when the counted lines plus three would reach the
    // page's line count.
    if (contador + 3 >= linhasPagina)
        quebra();
    linha(traco);
    return canvas.Paginas();
}

FormListaMetas::FormListaMetas(const DefinicaoListaMetas &definicao, bool comSelecao, QWidget *parent)
    : TFormBase(parent), m_definicao(definicao)
{
    SetName(definicao.nome);
    SetCaption(definicao.titulo);
    SetKeyPreview(true);
    resize(900, 600);

    PanelTitulo = PainelTituloEm(this, definicao.tituloPainel);
    ToolBar1 = BarraPadrao(this, {}, 80, 36);
    // The Selecionar button exists only when asked for, and no click handler is set for it here.
    // Help is reached through F1 in FormKeyDown.
    if (comSelecao)
        tb_selecionar = new TToolButton(ToolBar1, QStringLiteral("tb_selecionar"), QStringLiteral("Selecionar"));
    tb_imprimir = new TToolButton(ToolBar1, QStringLiteral("tb_imprimir"), QStringLiteral("&Imprimir"));
    tbAjuda = new TToolButton(ToolBar1, QStringLiteral("tbAjuda"), QStringLiteral("A&juda"));
    tbSair = new TToolButton(ToolBar1, QStringLiteral("tbSair"), QStringLiteral("&Sair"));
    StatusBar1->Panels(0)->SetText(QStringLiteral("[F9->Mesmo Valor]  [F10->Ajuste Automático]"));
    StatusBar1->Panels(1)->SetWidth(420);

    QueryLista.SetName(QStringLiteral("QueryLista"));
    QueryLista.SetDatabase(vuzov);
    // The list keeps its edits: each row is written by its own statement.
    QueryLista.SetCachedUpdates(true);
    DsLista.SetDataSet(&QueryLista);
    // Every float, currency or BCD field gets two-decimal formats. Integer fields, such as the mix
    // goals, keep theirs.
    QueryLista.AfterOpen = [](TDataSet *ds) {
        for (TField *f : ds->Fields())
            if (f->DataType() == ftFloat || f->DataType() == ftCurrency || f->DataType() == ftBCD) {
                f->SetDisplayFormat(QStringLiteral("#,##0.00"));
                f->SetEditFormat(QStringLiteral("#,##0.00"));
            }
    };
    // Rows come only from the list query. Inserting and deleting are aborted without a message.
    QueryLista.BeforeInsert = [](TDataSet *) { Abort(); };
    QueryLista.BeforeDelete = [](TDataSet *) { Abort(); };
    // Each posted row is written to the database at once, so the cache never holds a row waiting
    // for a later save.
    QueryLista.AfterPost = [this](TDataSet *d) { QueryListaAfterPost(d); };

    GroupBoxGrade = new TGroupBox(this, definicao.caixaGrade);
    GroupBoxGrade->SetName(QStringLiteral("GroupBoxGrade"));
    GroupBoxGrade->SetAlign(alClient);
    DBGrid1 = new TDBGrid(GroupBoxGrade);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(&DsLista);
    for (const auto &[campo, titulo] : definicao.colunas) {
        TColumn *c = DBGrid1->AddColumn(campo);
        c->Title()->SetCaption(titulo);
        // The first two columns, code and name, are read-only and coloured as information. The
        // goal columns stay editable.
        if (c->Index() < 2) {
            c->SetReadOnly(true);
            c->SetColor(clInfoBk);
        }
    }
    DBGrid1->Columns(1)->SetWidth(260);
    DBGrid1->OnKeyPress = [this](TObject *, QChar &k) { EnterGrade(DBGrid1, k); };
    DBGrid1->OnTitleClick = [this](TColumn *c) { DBGrid1TitleClick(c); };

    tb_imprimir->OnClick = [this](TObject *s) { tb_imprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
    OnClose = [this](TObject *s, TCloseAction &a) {
        // Any pending edit is handled by PostaAoFechar before FechaForm closes the list query.
        PostaAoFechar(QueryLista);
        FechaForm(this, &QueryLista);
        TFormBase::FormClose(s, a);
    };
}

FormListaMetas::~FormListaMetas() = default;

void FormListaMetas::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    DicasBalao(this);
    // The login suffix is added only once, so showing the form again does not repeat it.
    if (!Caption().contains(QStringLiteral(" - [")))
        SetCaption(Caption() + QStringLiteral(" - [") + LoginUsuario.toUpper() + QLatin1Char(']'));
    // Definitions without a list query, such as the client one, open nothing here.
    if (!m_definicao.sqlLista.isEmpty())
        AbreLista(m_definicao.sqlLista, {});
}

void FormListaMetas::AbreLista(const QString &sql, const QVariantList &valores)
{
    ComAviso([&] { AbreComValores(QueryLista, sql, valores); });
}

void FormListaMetas::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    switch (Key) {
    // F9 and F10 are handled here and not passed on to TeclaForm. Every other key except F1 is.
    case listametas::kF9:
        MesmoValor();
        break;
    case listametas::kF10:
        AjusteAutomatico();
        break;
    case VK_F1:
        Application().HelpContext(108);
        break;
    default:
        TeclaForm(&DsLista, Key, nullptr, this);
        break;
    }
}

void FormListaMetas::QueryListaAfterPost(TDataSet *DataSet)
{
    try {
        GravaLinhaMetas(*DataSet, m_definicao);
    } catch (const EAbort &) {
        throw;
    } catch (const BaseException &e) {
        // The typed value stays on the screen; a walk over every row stops.
        if (m_emLote)
            throw;
        // Outside a batch the error is only shown. The row stays posted in the cache without being
        // written.
        Mensagem(e.message(), 4);
    }
}

void FormListaMetas::alteraTodas(const QString &aviso, const std::function<void(TField *)> &altera, TField *campo)
{
    MostraTextoEstado(this, aviso, false);
    // While the flag is set, QueryListaAfterPost rethrows write errors so that the first failing
    // row ends the walk.
    m_emLote = true;
    ComAviso([&] {
        // The walk object is created before the try, so an open edit is cancelled first and the
        // position is restored afterwards.
        listametas::Percurso percurso(QueryLista);
        try {
            for (QueryLista.First(); !QueryLista.Eof(); QueryLista.Next()) {
                QueryLista.Edit();
                altera(campo);
                QueryLista.Post();
            }
        } catch (...) {
            if (QueryLista.State() == dsEdit)
                QueryLista.Cancel();
            throw;
        }
    });
    // The flag and the status text are reset after the walk, whether or not it finished.
    m_emLote = false;
    MostraTextoEstado(this, QString(), false);
}

void FormListaMetas::MesmoValor()
{
    const int indice = DBGrid1->SelectedIndex();
    // Columns 0 and 1 are code and name and are never filled. Nothing happens on an empty or
    // closed list.
    if (indice <= 1 || !QueryLista.Active() || QueryLista.IsEmpty())
        return;
    // The typed row is posted first, so it is written on its own before the batch.
    ComAviso([this] { QueryLista.CheckBrowseMode(); });
    TColumn *coluna = DBGrid1->Columns(indice);
    TField *campo = coluna->Field();
    const QString titulo = coluna->Title()->Caption();
    QString texto;
    if (!PerguntaTexto(QStringLiteral("Mesmo valor"),
                       QStringLiteral("Atribuir para ") + titulo + QStringLiteral(" o Valor: "), texto))
        return;
    // A text that is no number of the column is refused before any row changes.
    QVariant valor;
    Decimal numero;
    const QString limpo = texto.trimmed();
    // An empty answer leaves the value null, which clears the column on every row. In the
    // zeroSeVazio columns that null is then written as 0.
    if (!limpo.isEmpty()) {
        // For an integer column a number with decimals is refused: 12 passes, but 2.5 shows the
        // invalid-value message.
        if (!kv::LeNumeroDigitado(limpo, &numero) || (campo->DataType() == ftInteger && numero.decimals() > 0)) {
            Mensagem(ValorInvalidoCampo(titulo), 4);
            return;
        }
        valor = campo->DataType() == ftInteger ? QVariant(numero.toInt()) : numero.toVariant();
    }
    alteraTodas(QStringLiteral("Atribuindo para ") + titulo + QStringLiteral(" o Valor: ") + texto,
                [&valor](TField *f) { f->SetValue(valor); }, campo);
}

void FormListaMetas::AjusteAutomatico()
{
    // Only column 2, the first goal column of each definition, can be adjusted.
    if (DBGrid1->SelectedIndex() != 2 || !QueryLista.Active() || QueryLista.IsEmpty())
        return;
    TColumn *coluna = DBGrid1->Columns(2);
    TField *campo = coluna->Field();
    if (campo->DataType() != ftFloat && campo->DataType() != ftCurrency && campo->DataType() != ftBCD)
        return;
    ComAviso([this] { QueryLista.CheckBrowseMode(); });
    const QString titulo = coluna->Title()->Caption();
    QString texto;
    if (!PerguntaTexto(QStringLiteral("Reajuste Automático"),
                       QStringLiteral("Reajustar o ") + titulo + QStringLiteral(" em : %"), texto))
        return;
    Decimal percentual;
    // An unreadable or zero percentage ends the adjustment silently. With 10, every row's value is
    // multiplied by 1.10 and rounded to cents.
    if (!kv::LeNumeroDigitado(texto.trimmed(), &percentual) || percentual.isZero())
        return;
    alteraTodas(QStringLiteral("Reajustando o ") + titulo + QStringLiteral(" em : % ") + texto,
                [&percentual](TField *f) { f->SetAsDecimal(ReajustaMeta(f->AsDecimal(), percentual)); }, campo);
}

void FormListaMetas::tb_imprimirClick(TObject *)
{
    // A list must be open, since the report is read from it.
    if (!QueryLista.Active()) {
        Mensagem(QString::fromUtf8(listametas::kSemSelecao), 4);
        return;
    }
    // The typed row is posted first so the report shows it.
    ComAviso([this] { QueryLista.CheckBrowseMode(); });
    InfoDocumento info;
    info.titulo = m_definicao.tituloPrevia;
    // The pages are built before the preview opens, so the preview shows a snapshot of the list at
    // that moment.
    PreviaRelatorio previa(RelatorioListaMetas(QueryLista, m_definicao), info, this);
    previa.setWindowTitle(m_definicao.tituloPrevia);
    previa.setWindowState(Qt::WindowMaximized);
    execModal(previa);
}

void FormListaMetas::DBGrid1TitleClick(TColumn *Column)
{
    if (!QueryLista.Active() || !Column)
        return;
    // Clicking a title searches for a value within that column, using the title as the prompt.
    LocalizaNaColuna(Column, QStringLiteral("Buscar Meta"), Column->Title()->Caption(),
                     QStringLiteral("Meta não encontrada."));
}

} // namespace kv
