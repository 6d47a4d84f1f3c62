/*
 * Loads a report designed in an XML file and produces its pages from the caller's data. Carrega
 * parses the file as a stream into a tree of bands held in Dados, with positions in centimetres
 * and element texts that are fixed, come from a named parameter, or are read from a field. Before
 * calling Gera, the caller sets parameters, loads pictures and passes the datasets that the file's
 * named connections refer to. Gera opens the file's own select with the parameters bound and fills
 * the non-detail bands from the rows their data are on. It then reads every detail row, nested
 * details included, into memory and puts the datasets back, and replays those rows as the records
 * of one detail band through Prepara.
 */
#include "platform/report/RelatorioArquivo.h"

#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/report/Relatorio.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <functional>

namespace kv {

// What a loaded report file holds.
enum class OrigemTexto { Fixo, Parametro, Campo };

// An element as the file describes it: the designed element plus where its text comes from. A
// parameter uses only the first name.
struct ElementoArquivo {
    ElementoRel elemento;
    OrigemTexto origem = OrigemTexto::Fixo;
    // The parameter, or the field: the first of the names that the data
    // have (one report may serve screens whose relations name a column
    // differently).
    QStringList nomes;
    // A display format used for numbers and dates read from a field; when empty, the field's own
    // display text is used.
    QString formato;
};

struct BandaArquivo {
    TipoBanda tipo;
    // In centimetres, as written in the file; converted to points when the band is built.
    double altura = 1;
    bool novaPagina = false;
    // The data connection the band reads; empty: the file's statement.
    QString conexao;
    std::vector<ElementoArquivo> elementos;
    // Detail bands printed after each row of this one, over the rows their
    // own data have then (a caller's detail dataset follows its master).
    std::vector<std::unique_ptr<BandaArquivo>> filhas;
};

namespace {

// A report file is a page of design; anything near this is not one.
constexpr qint64 kTamanhoMaximo = 1024 * 1024;
// Counts the start elements of the whole file, root included; the next limit counts bands open at
// the same time.
constexpr int kElementosMaximos = 5000;
constexpr int kNiveisMaximos = 8;

double cm(const QXmlStreamAttributes &a, const char *nome, double padrao = 0)
{
    const QString v = a.value(QLatin1String(nome)).toString();
    if (v.isEmpty())
        return padrao;
    bool ok = false;
    const double valor = v.toDouble(&ok);
    if (!ok || valor < -100 || valor > 100)
        throw Exception(QStringLiteral("Valor inválido no atributo %1: %2").arg(QLatin1String(nome), v.left(40)));
    return valor;
}

TipoBanda tipoBanda(const QString &tipo)
{
    // Only these six kinds can be declared in a file, matched exactly and case-sensitively; group
    // and sub-detail bands cannot be declared.
    static const std::pair<const char *, TipoBanda> tipos[] = {
        {"titulo", TipoBanda::Titulo},   {"cabecalho", TipoBanda::CabecalhoPagina},
        {"colunas", TipoBanda::CabecalhoColunas}, {"detalhe", TipoBanda::Detalhe},
        {"resumo", TipoBanda::Resumo},   {"rodape", TipoBanda::RodapePagina}};
    for (const auto &[nome, t] : tipos)
        if (tipo == QLatin1String(nome))
            return t;
    throw Exception(QStringLiteral("Tipo de banda desconhecido: ") + tipo.left(40));
}

ElementoArquivo elementoDe(const QString &nome, const QXmlStreamAttributes &a)
{
    ElementoArquivo e;
    ElementoRel &el = e.elemento;
    if (nome == QLatin1String("linha")) {
        el.tipo = TipoElemento::Linha;
        const double x1 = cm(a, "x1"), y1 = cm(a, "y1");
        el.area = QRectF(Cm(x1), Cm(y1), Cm(cm(a, "x2") - x1), Cm(cm(a, "y2") - y1));
        // Thickness is in points, taken as written.
        el.espessura = cm(a, "espessura", 0.5);
        return e;
    }
    // A missing width or height defaults to 5 by 0.5 cm.
    el.area = QRectF(Cm(cm(a, "x")), Cm(cm(a, "y")), Cm(cm(a, "largura", 5)), Cm(cm(a, "altura", 0.5)));
    el.nome = a.value(QLatin1String("nome")).toString();
    if (nome == QLatin1String("figura")) {
        el.tipo = TipoElemento::Imagem;
        return e;
    }
    // Font size is in points, with a default of 8.
    el.tamanho = cm(a, "tamanho", 8);
    el.negrito = a.value(QLatin1String("negrito")) == QLatin1String("1");
    const auto alinha = a.value(QLatin1String("alinhamento"));
    el.alinhamento = (alinha == QLatin1String("direita")  ? Qt::AlignRight
                      : alinha == QLatin1String("centro") ? Qt::AlignHCenter
                                                          : Qt::AlignLeft)
                     | Qt::AlignTop;
    e.formato = a.value(QLatin1String("formato")).toString();
    // parametro takes precedence over campo when both are given.
    if (a.hasAttribute(QLatin1String("parametro"))) {
        e.origem = OrigemTexto::Parametro;
        e.nomes = QStringList{a.value(QLatin1String("parametro")).toString()};
    } else if (a.hasAttribute(QLatin1String("campo"))) {
        e.origem = OrigemTexto::Campo;
        // Example: "cliente|nome_cliente" gives two names, tried in order; "|" leaves no names and
        // raises.
        e.nomes = a.value(QLatin1String("campo")).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (e.nomes.isEmpty())
            throw Exception(QStringLiteral("Campo sem nome."));
    } else {
        el.texto = a.value(QLatin1String("valor")).toString();
        // The page number and count: only in the file's own texts.
        el.contadorPaginas = el.texto.contains(QLatin1String("%PAGINA"));
    }
    return e;
}

// A field's text: its display format, or the element's own format for
// numbers and dates.
QString textoCampo(const TField &campo, const QString &formato)
{
    // A null field prints empty, whatever the format.
    if (campo.IsNull())
        return QString();
    if (formato.isEmpty())
        return campo.DisplayText();
    // Numbers go through their decimal value's formatting. Dates and times use Qt format strings
    // such as "dd/MM/yyyy". Any other type ignores the format.
    if (IsNumericType(campo.DataType()))
        return campo.AsDecimal().format(formato);
    switch (campo.DataType()) {
    case ftDate:
        return campo.AsDate().toString(formato);
    case ftDateTime:
        return campo.AsDateTime().toString(formato);
    case ftTime:
        return campo.AsTime().toString(formato);
    default:
        return campo.DisplayText();
    }
}

// A text from the data cut to its box, so that a long value never runs
// into the next column; the ellipsis tells that it was cut.
QString cabeNaCaixa(const ElementoRel &el, const QString &texto)
{
    const double largura = el.area.width();
    if (texto.isEmpty() || LarguraTexto(el, texto) <= largura)
        return texto;
    const QString reticencias(QChar(0x2026));
    qsizetype cabem = 0, ate = texto.size();
    // Binary search for the longest prefix that fits with the ellipsis; meio rounds up, so each
    // step shrinks the range. Example: 10 characters of which 6 fit: 5 fits, 8 does not, 6 fits, 7
    // does not, giving the first 6 plus the ellipsis. When even the ellipsis alone does not fit,
    // only the ellipsis is returned.
    while (cabem < ate) {
        const qsizetype meio = (cabem + ate + 1) / 2;
        if (LarguraTexto(el, texto.left(meio) + reticencias) <= largura)
            cabem = meio;
        else
            ate = meio - 1;
    }
    return texto.left(cabem) + reticencias;
}

// Puts the datasets a run moves back on their rows, in the order they were
// first moved (a master before its details, which its move reopens).
class Posicoes
{
public:
    ~Posicoes()
    {
        // A dataset that is no longer open, or whose remembered row was 0, is only given its
        // controls back.
        for (const auto &[dados, linha] : m_linhas) {
            try {
                if (dados->Active() && dados->RecNo() != linha && linha > 0)
                    dados->SetRecNo(linha);
            } catch (const std::exception &) {
                // A dataset that cannot go back stays where the report left it.
            }
            // Runs even when the move back failed, matching the single DisableControls made in
            // lembra.
            dados->EnableControls();
        }
    }
    void lembra(TDataSet *dados)
    {
        // A dataset met again, such as a detail walked once per master row, keeps the row it had
        // when it was first met.
        for (const auto &m : m_linhas)
            if (m.first == dados)
                return;
        m_linhas.emplace_back(dados, dados->RecNo());
        dados->DisableControls();
    }

private:
    std::vector<std::pair<TDataSet *, int>> m_linhas;
};

} // namespace

// Holds the loaded design and what the caller supplies for it; shared by Carrega, the accessors
// and Gera.
struct RelatorioArquivo::Dados {
    QString arquivo;
    QString titulo;
    bool paisagem = false;
    QString consulta;
    std::vector<std::unique_ptr<BandaArquivo>> bandas;
    // Parameter names match case-sensitively; pictures and connections match by lower-case name.
    std::map<QString, QString> parametros;
    std::map<QString, QImage> figuras;
    // By lower-case name.
    std::map<QString, TDataSet *> conexoes;

    QString nomeArquivo() const { return QFileInfo(arquivo).fileName(); }

    // Walks depth first, visiting each band before its nested details.
    template <typename F>
    void cadaBanda(const std::vector<std::unique_ptr<BandaArquivo>> &lista, F &&f) const
    {
        for (const auto &b : lista) {
            f(*b);
            cadaBanda(b->filhas, f);
        }
    }

    QString parametro(const QString &nome) const
    {
        const auto i = parametros.find(nome);
        // An unset parameter reads as empty.
        return i == parametros.end() ? QString() : i->second;
    }

    // The element as designed, with its picture.
    ElementoRel desenho(const ElementoArquivo &e) const
    {
        ElementoRel el = e.elemento;
        if (el.tipo == TipoElemento::Imagem) {
            // A picture that was never loaded leaves the element with an empty image.
            const auto f = figuras.find(el.nome.toLower());
            if (f != figuras.end())
                el.imagem = f->second;
        }
        return el;
    }

    // The texts of the band's elements on the current row of its data.
    std::vector<QString> textos(const BandaArquivo &b, TDataSet *dados) const
    {
        // Returns one text per element, in the band's element order; Gera relies on this to pair
        // texts with elements by index. Fixed texts are not cut, while parameter and field texts
        // are.
        std::vector<QString> r;
        r.reserve(b.elementos.size());
        for (const ElementoArquivo &e : b.elementos) {
            if (e.origem == OrigemTexto::Fixo) {
                r.push_back(e.elemento.texto);
            } else if (e.origem == OrigemTexto::Parametro) {
                r.push_back(cabeNaCaixa(e.elemento, parametro(e.nomes.first())));
            } else {
                r.push_back(cabeNaCaixa(e.elemento, campo(e, dados)));
            }
        }
        return r;
    }

    QString campo(const ElementoArquivo &e, TDataSet *dados) const
    {
        if (!dados)
            throw Exception(QStringLiteral("O relatório %1 mostra o campo %2 numa banda sem dados: ela não lê a "
                                           "consulta do relatório nem uma conexão.")
                                .arg(nomeArquivo(), e.nomes.join(QLatin1Char('|'))));
        // Checked before the names, so with no open data or no rows a field prints empty and an
        // unknown field name goes unreported.
        if (!dados->Active() || dados->IsEmpty())
            return QString();
        // The first name that the data have wins.
        for (const QString &nome : e.nomes)
            if (const TField *f = dados->FindField(nome))
                return textoCampo(*f, e.formato);
        throw Exception(QStringLiteral("Campo não encontrado no relatório %1: %2")
                            .arg(nomeArquivo(), e.nomes.join(QLatin1Char('|'))));
    }
};

RelatorioArquivo::RelatorioArquivo() : d(std::make_unique<Dados>()) {}
RelatorioArquivo::~RelatorioArquivo() = default;

std::unique_ptr<RelatorioArquivo> RelatorioArquivo::Carrega(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Arquivo de relatório não encontrado: ") + caminho);
    // Files over 1 MiB are refused before parsing, and the read is capped at the same size.
    if (arquivo.size() > kTamanhoMaximo)
        throw Exception(QStringLiteral("Arquivo de relatório grande demais: ") + caminho);
    std::unique_ptr<RelatorioArquivo> r(new RelatorioArquivo);
    r->d->arquivo = caminho;
    QXmlStreamReader xml(arquivo.read(kTamanhoMaximo));
    // The bands open at this point of the file, outermost first.
    std::vector<BandaArquivo *> abertas;
    int elementos = 0;
    bool raiz = false;
    // Every load failure carries this prefix, the path and the reason. The catch below relies on
    // the prefix to tell its own failures from the helpers'.
    const auto falha = [&](const QString &motivo) {
        throw Exception(QStringLiteral("Arquivo de relatório inválido: ") + caminho + QStringLiteral("\n") + motivo);
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Document type declarations and entity references end the load, so a file can define no
        // entities.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            falha(QStringLiteral("declarações de tipo de documento e entidades não são aceitas."));
        // Pops on each band's end tag, so abertas always holds the bands that enclose the next
        // start element.
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("banda"))
            abertas.pop_back();
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++elementos > kElementosMaximos)
            falha(QStringLiteral("elementos demais."));
        const QString nome = xml.name().toString();
        const QXmlStreamAttributes a = xml.attributes();
        try {
            // The first start element must be the root; a second "relatorio" later on falls to the
            // unexpected-element branch.
            if (!raiz) {
                if (nome != QLatin1String("relatorio"))
                    falha(QStringLiteral("o elemento raiz deve ser \"relatorio\"."));
                raiz = true;
                r->d->titulo = a.value(QLatin1String("titulo")).toString();
                r->d->paisagem = a.value(QLatin1String("orientacao")) == QLatin1String("paisagem");
                r->d->consulta = a.value(QLatin1String("consulta")).toString().trimmed();
                // A report reads; it never changes the data.
                static const QRegularExpression leitura(QStringLiteral("^select\\b"),
                                                        QRegularExpression::CaseInsensitiveOption);
                // The statement is trimmed and matched case-insensitively: "SELECT a FROM t"
                // passes, while "update t" or a leading word like "selection" does not. An empty
                // consulta attribute means the report has no statement of its own.
                if (!r->d->consulta.isEmpty() && !leitura.match(r->d->consulta).hasMatch())
                    falha(QStringLiteral("a consulta do relatório deve ser um select."));
            } else if (nome == QLatin1String("banda")) {
                auto banda = std::make_unique<BandaArquivo>();
                banda->tipo = tipoBanda(a.value(QLatin1String("tipo")).toString());
                banda->altura = cm(a, "altura", 1);
                banda->novaPagina = a.value(QLatin1String("novapagina")) == QLatin1String("1");
                banda->conexao = a.value(QLatin1String("conexao")).toString().trimmed();
                BandaArquivo *const nova = banda.get();
                // A band directly under the root may be of any of the file's band types.
                if (abertas.empty()) {
                    r->d->bandas.push_back(std::move(banda));
                } else {
                    // Only a detail holds bands: the details of its rows.
                    if (abertas.back()->tipo != TipoBanda::Detalhe || nova->tipo != TipoBanda::Detalhe)
                        falha(QStringLiteral("só uma banda de detalhe contém outras, e só de detalhe."));
                    // At most eight bands may be open at once: with eight already open, a ninth
                    // nested one fails.
                    if (int(abertas.size()) >= kNiveisMaximos)
                        falha(QStringLiteral("níveis de detalhe demais."));
                    abertas.back()->filhas.push_back(std::move(banda));
                }
                // The band stays open, receiving elements, until its end tag.
                abertas.push_back(nova);
            } else if (!abertas.empty()
                       && (nome == QLatin1String("texto") || nome == QLatin1String("figura")
                           || nome == QLatin1String("linha"))) {
                // Elements go to the innermost open band; outside any band they count as
                // unexpected.
                abertas.back()->elementos.push_back(elementoDe(nome, a));
            } else {
                falha(QStringLiteral("elemento inesperado: ") + nome.left(40));
            }
        } catch (const Exception &e) {
            // Failures already raised by falha pass through unchanged; other exceptions from the
            // helpers are wrapped once with the path.
            if (e.Message().startsWith(QStringLiteral("Arquivo de relatório inválido")))
                throw;
            falha(e.Message());
        }
    }
    // Malformed XML ends the loop with an error rather than raising, so it is checked here.
    if (xml.hasError())
        falha(xml.errorString());
    if (!raiz)
        falha(QStringLiteral("o arquivo está vazio."));
    return r;
}

QString RelatorioArquivo::Titulo() const
{
    return d->titulo;
}

void RelatorioArquivo::DefineParametro(const QString &nome, const QString &valor)
{
    d->parametros[nome] = valor;
}

QString RelatorioArquivo::Parametro(const QString &nome) const
{
    return d->parametro(nome);
}

bool RelatorioArquivo::TemFigura(const QString &nome) const
{
    bool tem = false;
    // Names compare case-insensitively, across nested bands as well.
    d->cadaBanda(d->bandas, [&](const BandaArquivo &b) {
        for (const ElementoArquivo &e : b.elementos)
            if (e.elemento.tipo == TipoElemento::Imagem && e.elemento.nome.compare(nome, Qt::CaseInsensitive) == 0)
                tem = true;
    });
    return tem;
}

void RelatorioArquivo::CarregaFigura(const QString &nome, const QImage &imagem)
{
    d->figuras[nome.toLower()] = imagem;
}

QStringList RelatorioArquivo::Conexoes() const
{
    QStringList nomes;
    d->cadaBanda(d->bandas, [&](const BandaArquivo &b) {
        // Collects distinct names in band order, compared case-insensitively, each keeping the
        // spelling it first had.
        if (!b.conexao.isEmpty() && !nomes.contains(b.conexao, Qt::CaseInsensitive))
            nomes << b.conexao;
    });
    return nomes;
}

void RelatorioArquivo::DefineConexao(const QString &nome, TDataSet *dados)
{
    // A null dataset is ignored and leaves the name unset. A later call with the same name, in any
    // case, replaces the earlier dataset.
    if (dados)
        d->conexoes[nome.toLower()] = dados;
}

bool RelatorioArquivo::TemConexao(const QString &nome) const
{
    return d->conexoes.count(nome.toLower()) > 0;
}

std::vector<PaginaRel> RelatorioArquivo::Gera(TDatabase *banco)
{
    // Every connection the file names must be supplied before anything is queried.
    for (const QString &nome : Conexoes())
        if (!TemConexao(nome))
            throw Exception(QStringLiteral("O relatório %1 lê os dados \"%2\", que não lhe foram passados.")
                                .arg(d->nomeArquivo(), nome));
    std::unique_ptr<TQuery> consulta;
    if (!d->consulta.isEmpty()) {
        if (!banco)
            throw Exception(QStringLiteral("O relatório %1 tem consulta própria e nenhum banco de dados para ela.")
                                .arg(d->nomeArquivo()));
        // ":Name" marks a report parameter; each becomes a bound value in
        // the order it appears. A cast ("::text") is not a parameter.
        static const QRegularExpression marca(QStringLiteral("(?<!:):([A-Za-z_][A-Za-z0-9_]*)"));
        QStringList valores;
        QString sql;
        qsizetype desde = 0;
        for (auto it = marca.globalMatch(d->consulta); it.hasNext();) {
            const auto m = it.next();
            // Example: "where c = :Cli and d >= :Ini" becomes "where c = :0 and d >= :1", with the
            // two parameter values in that order. A name used twice is bound twice.
            sql += d->consulta.mid(desde, m.capturedStart() - desde) + QStringLiteral(":%1").arg(valores.size());
            // An unset parameter binds an empty string; every value is bound as text.
            valores << Parametro(m.captured(1));
            desde = m.capturedEnd();
        }
        sql += d->consulta.mid(desde);
        consulta = std::make_unique<TQuery>();
        consulta->SetDatabase(banco);
        consulta->SQL.SetText(sql);
        for (qsizetype i = 0; i < valores.size(); ++i)
            consulta->Params[int(i)].SetValue(valores[i]);
        consulta->Open();
    }
    const auto fonte = [&](const BandaArquivo &b) -> TDataSet * {
        // A band without a connection reads the file's statement, or gets null when there is none.
        // The check at the top ensures at() finds each named connection.
        return b.conexao.isEmpty() ? consulta.get() : d->conexoes.at(b.conexao.toLower());
    };

    Relatorio rel;
    rel.titulo = d->titulo;
    // Landscape swaps the sides of A4; the margins keep Relatorio's defaults.
    if (d->paisagem)
        rel.pagina = QSizeF(Mm(297), Mm(210));
    // The other bands show the row their data are on when the print starts.
    BandaRel *detalhe = nullptr;
    for (const auto &b : d->bandas) {
        // Every detail band of the file, nested ones too, is served by this one band, whose height
        // and elements are set for each record.
        if (b->tipo == TipoBanda::Detalhe) {
            if (!detalhe)
                detalhe = &rel.Banda(TipoBanda::Detalhe, 0);
            continue;
        }
        BandaRel &banda = rel.Banda(b->tipo, Cm(b->altura));
        banda.novaPaginaAntes = b->novaPagina;
        // Read once here, so these bands show the same texts on every page.
        const std::vector<QString> textos = d->textos(*b, fonte(*b));
        for (std::size_t i = 0; i < b->elementos.size(); ++i)
            banda.Adiciona(d->desenho(b->elementos[i])).texto = textos[i];
    }

    // The detail rows, each with its texts, read before anything is laid
    // out: a detail's data then need not follow the page breaks.
    struct Linha {
        const BandaArquivo *banda;
        std::vector<QString> textos;
    };
    std::vector<Linha> linhas;
    {
        Posicoes posicoes;
        std::function<void(const std::vector<std::unique_ptr<BandaArquivo>> &)> percorre =
            [&](const std::vector<std::unique_ptr<BandaArquivo>> &bandas) {
                for (const auto &b : bandas) {
                    if (b->tipo != TipoBanda::Detalhe)
                        continue;
                    TDataSet *dados = fonte(*b);
                    if (!dados) {
                        // Without data the band prints once.
                        linhas.push_back({b.get(), d->textos(*b, nullptr)});
                        percorre(b->filhas);
                        continue;
                    }
                    // When the data are not open, the band and its nested details print nothing.
                    if (!dados->Active())
                        continue;
                    posicoes.lembra(dados);
                    const int n = dados->RecordCount();
                    // Rows are 1-based. Each row is followed by the rows of its nested details: a
                    // master with 2 rows, each with 3 detail rows, gives the records M1, D1, D2,
                    // D3, M2, D1, D2, D3.
                    for (int linha = 1; linha <= n; ++linha) {
                        if (dados->RecNo() != linha)
                            dados->SetRecNo(linha);
                        linhas.push_back({b.get(), d->textos(*b, dados)});
                        percorre(b->filhas);
                    }
                }
            };
        // posicoes puts the datasets back when this block ends, before layout; by then the texts
        // are already in linhas.
        percorre(d->bandas);
    }
    if (detalhe) {
        rel.registros = int(linhas.size());
        // Shared between the two handlers: AoRegistro stores the record index, which the detail's
        // handler then reads.
        auto atual = std::make_shared<std::size_t>(0);
        rel.AoRegistro = [atual](int i) { *atual = std::size_t(i); };
        // Rebuilds the single detail band from the row's file band before each print. Capturing
        // linhas by reference holds because the handler runs only inside the Prepara call below.
        detalhe->AntesImprimir = [this, atual, &linhas](BandaRel &banda) {
            const Linha &l = linhas[*atual];
            banda.altura = Cm(l.banda->altura);
            banda.novaPaginaAntes = l.banda->novaPagina;
            banda.elementos.clear();
            for (std::size_t i = 0; i < l.banda->elementos.size(); ++i)
                banda.Adiciona(d->desenho(l.banda->elementos[i])).texto = l.textos[i];
        };
    } else {
        // With no detail band no records run, so only the other bands print.
        rel.registros = 0;
    }
    return Prepara(rel);
}

} // namespace kv
