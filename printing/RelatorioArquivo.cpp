/*
 * Loads a report file of XML into bands of positioned elements and then lays it out on the report
 * layer. Carrega reads the file once. It refuses anything over the size or element limits, and any
 * structure other than one root "relatorio" holding non-nested "banda" elements that hold "texto",
 * "figura" and "linha". The caller then sets parameters and loads pictures by name. Gera runs the
 * report's select with those parameters bound and fills parameter and field texts band by band as
 * each band prints. Every refusal of Carrega reaches the caller as an Exception whose message
 * names the file.
 */
#include "printing/RelatorioArquivo.h"

#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/report/Relatorio.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace kv {

// What a loaded report file holds.
enum class OrigemTexto { Fixo, Parametro, Campo };

// One element as loaded: the report-layer element with its fixed geometry and style, plus where
// its text comes from at print time; nome is set only for Parametro and Campo and stays empty for
// Fixo.
struct ElementoArquivo {
    ElementoRel elemento;
    OrigemTexto origem = OrigemTexto::Fixo;
    QString nome;  // parameter or field
};

// A band as loaded; altura stays in centimetres and is turned into layout units only in Gera.
struct BandaArquivo {
    TipoBanda tipo;
    double altura;
    std::vector<ElementoArquivo> elementos;
};

namespace {

// A report file is a page of design; anything near this is not one.
constexpr qint64 kTamanhoMaximo = 1024 * 1024;
// Counts every start element, the root included; the 5001st makes the file invalid.
constexpr int kElementosMaximos = 5000;

// Reads a length in centimetres. An absent or empty attribute gives padrao, while text that is not
// a number or lies outside -100 to 100 raises, e.g. altura="abc" or x="250"; Carrega later
// prefixes that message with the file.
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

// Maps the tipo attribute, compared exactly and with case, to a band type; "Detalhe" or an absent
// tipo raises.
TipoBanda tipoBanda(const QString &tipo)
{
    static const std::pair<const char *, TipoBanda> tipos[] = {
        {"titulo", TipoBanda::Titulo},   {"cabecalho", TipoBanda::CabecalhoPagina}, {"detalhe", TipoBanda::Detalhe},
        {"resumo", TipoBanda::Resumo},   {"rodape", TipoBanda::RodapePagina}};
    for (const auto &[nome, t] : tipos)
        if (tipo == QLatin1String(nome))
            return t;
    throw Exception(QStringLiteral("Tipo de banda desconhecido: ") + tipo.left(40));
}

} // namespace

// Everything loaded from the file plus what the caller sets afterwards; parametros and figuras
// start empty and only grow.
struct RelatorioArquivo::Dados {
    QString arquivo;
    QString titulo;
    bool paisagem = false;
    QString consulta;
    std::vector<BandaArquivo> bandas;
    std::map<QString, QString> parametros;
    std::map<QString, QImage> figuras;
};

RelatorioArquivo::RelatorioArquivo() : d(std::make_unique<Dados>()) {}
RelatorioArquivo::~RelatorioArquivo() = default;

std::unique_ptr<RelatorioArquivo> RelatorioArquivo::Carrega(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Arquivo de relatório não encontrado: ") + caminho);
    // The size is checked before reading, and the read is capped at the same limit, so no more
    // than 1024 * 1024 bytes reach the parser.
    if (arquivo.size() > kTamanhoMaximo)
        throw Exception(QStringLiteral("Arquivo de relatório grande demais: ") + caminho);
    std::unique_ptr<RelatorioArquivo> r(new RelatorioArquivo);
    r->d->arquivo = caminho;
    QXmlStreamReader xml(arquivo.read(kTamanhoMaximo));
    // Points into bandas while a band is open; bandas is only pushed to when no band is open, so
    // growth of the vector never leaves this pointer dangling.
    BandaArquivo *banda = nullptr;
    int elementos = 0;
    bool raiz = false;
    const auto falha = [&](const QString &motivo) {
        throw Exception(QStringLiteral("Arquivo de relatório inválido: ") + caminho + QStringLiteral("\n") + motivo);
    };
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        // Document type declarations and entity references are refused as soon as the reader
        // reports them.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            falha(QStringLiteral("declarações de tipo de documento e entidades não são aceitas."));
        // Closing a band only clears the pointer, so the next "banda" may open.
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("banda"))
            banda = nullptr;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (++elementos > kElementosMaximos)
            falha(QStringLiteral("elementos demais."));
        const QString nome = xml.name().toString();
        const QXmlStreamAttributes a = xml.attributes();
        try {
            // The first start element must be the root; its attributes are read once here, and a
            // later "relatorio" element falls to the unexpected-element branch.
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
                // After trimming, the statement must start with the word select in any case:
                // "SELECT * from nf" passes, "selecta" and "update nf" do not. An empty statement
                // is allowed, and Gera then runs no query.
                if (!r->d->consulta.isEmpty() && !leitura.match(r->d->consulta).hasMatch())
                    falha(QStringLiteral("a consulta do relatório deve ser um select."));
            } else if (nome == QLatin1String("banda") && !banda) {
                // A band nested inside an open band is not taken here and falls to the
                // unexpected-element branch; the height defaults to 1 cm.
                r->d->bandas.push_back({tipoBanda(a.value(QLatin1String("tipo")).toString()), cm(a, "altura", 1), {}});
                banda = &r->d->bandas.back();
            } else if (banda && (nome == QLatin1String("texto") || nome == QLatin1String("figura")
                                 || nome == QLatin1String("linha"))) {
                ElementoArquivo e;
                ElementoRel &el = e.elemento;
                if (nome == QLatin1String("linha")) {
                    el.tipo = TipoElemento::Linha;
                    const double x1 = cm(a, "x1"), y1 = cm(a, "y1");
                    // The area spans from the first point to the second, so width and height may
                    // be negative, e.g. x1=5 and x2=2 give a width of -3 cm.
                    el.area = QRectF(Cm(x1), Cm(y1), Cm(cm(a, "x2") - x1), Cm(cm(a, "y2") - y1));
                    el.espessura = cm(a, "espessura", 0.5);
                } else {
                    // Texts and pictures default to 5 by 0.5 cm at the band's origin.
                    el.area = QRectF(Cm(cm(a, "x")), Cm(cm(a, "y")), Cm(cm(a, "largura", 5)), Cm(cm(a, "altura", 0.5)));
                    el.nome = a.value(QLatin1String("nome")).toString();
                    if (nome == QLatin1String("figura")) {
                        el.tipo = TipoElemento::Imagem;
                    } else {
                        el.tamanho = cm(a, "tamanho", 8);
                        el.negrito = a.value(QLatin1String("negrito")) == QLatin1String("1");
                        const auto alinha = a.value(QLatin1String("alinhamento"));
                        el.alinhamento = (alinha == QLatin1String("direita")  ? Qt::AlignRight
                                          : alinha == QLatin1String("centro") ? Qt::AlignHCenter
                                                                              : Qt::AlignLeft)
                                         | Qt::AlignTop;
                        // parametro wins over campo when both are present; a text with neither
                        // keeps valor fixed, and an absent valor gives an empty text.
                        if (a.hasAttribute(QLatin1String("parametro"))) {
                            e.origem = OrigemTexto::Parametro;
                            e.nome = a.value(QLatin1String("parametro")).toString();
                        } else if (a.hasAttribute(QLatin1String("campo"))) {
                            e.origem = OrigemTexto::Campo;
                            e.nome = a.value(QLatin1String("campo")).toString();
                        } else {
                            el.texto = a.value(QLatin1String("valor")).toString();
                        }
                    }
                }
                banda->elementos.push_back(std::move(e));
            } else {
                falha(QStringLiteral("elemento inesperado: ") + nome.left(40));
            }
        } catch (const Exception &e) {
            // Refusals already raised through falha pass unchanged; any other Exception, such as
            // one from cm or tipoBanda, is raised again through falha so its message names the
            // file.
            if (e.Message().startsWith(QStringLiteral("Arquivo de relatório inválido")))
                throw;
            falha(e.Message());
        }
    }
    // A malformed document ends the loop with a reader error rather than a throw, so it is
    // reported here.
    if (xml.hasError())
        falha(xml.errorString());
    // Reached for a file with no start element at all, such as an empty one.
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
    // Overwrites any earlier value of the same name; parameter names are compared with case,
    // unlike picture names.
    d->parametros[nome] = valor;
}

QString RelatorioArquivo::Parametro(const QString &nome) const
{
    const auto i = d->parametros.find(nome);
    // An unknown name gives an empty string, which is then what gets bound or printed for it.
    return i == d->parametros.end() ? QString() : i->second;
}

bool RelatorioArquivo::TemFigura(const QString &nome) const
{
    // Picture names match without regard to case, the same way CarregaFigura keys them.
    for (const BandaArquivo &b : d->bandas)
        for (const ElementoArquivo &e : b.elementos)
            if (e.elemento.tipo == TipoElemento::Imagem && e.elemento.nome.compare(nome, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void RelatorioArquivo::CarregaFigura(const QString &nome, const QImage &imagem)
{
    // Stored lowercased so Gera finds it whatever case the file used; it must be loaded before
    // Gera, which copies images into the layout.
    d->figuras[nome.toLower()] = imagem;
}

std::vector<PaginaRel> RelatorioArquivo::Gera()
{
    std::unique_ptr<TQuery> consulta;
    if (!d->consulta.isEmpty()) {
        // ":Name" marks a report parameter; each becomes a bound value in
        // the order it appears.
        QVariantList valores;
        QString sql = d->consulta;
        // A cast ("::text") is not a parameter.
        static const QRegularExpression marca(QStringLiteral("(?<!:):([A-Za-z_][A-Za-z0-9_]*)"));
        int n = 0;
        QString reescrito;
        qsizetype desde = 0;
        for (auto it = marca.globalMatch(sql); it.hasNext();) {
            const auto m = it.next();
            reescrito += sql.mid(desde, m.capturedStart() - desde) + QStringLiteral(":%1").arg(n++);
            valores << Parametro(m.captured(1));
            desde = m.capturedEnd();
        }
        reescrito += sql.mid(desde);
        // With no markers nothing is bound; otherwise the values go as one list in marker order.
        consulta = AbreConsulta(reescrito, valores.isEmpty() ? QVariant() : QVariant(valores));
    }
    Relatorio rel;
    rel.titulo = d->titulo;
    if (d->paisagem)
        rel.pagina = QSizeF(Mm(297), Mm(210));
    for (const BandaArquivo &b : d->bandas) {
        BandaRel &banda = rel.Banda(b.tipo, Cm(b.altura));
        for (const ElementoArquivo &e : b.elementos) {
            ElementoRel el = e.elemento;
            // A picture with no image loaded under its name is still added, only without an image.
            if (el.tipo == TipoElemento::Imagem) {
                const auto f = d->figuras.find(el.nome.toLower());
                if (f != d->figuras.end())
                    el.imagem = f->second;
            }
            banda.Adiciona(el);
        }
        // Fills texts by position: it relies on element i of the printed band being element i of
        // this band, as added in order just above. A field text when there is no statement, or one
        // naming a field the statement lacks, raises.
        banda.AntesImprimir = [this, &b, &consulta](BandaRel &impressa) {
            for (std::size_t i = 0; i < b.elementos.size(); ++i) {
                const ElementoArquivo &e = b.elementos[i];
                if (e.origem == OrigemTexto::Parametro) {
                    impressa.elementos[i].texto = Parametro(e.nome);
                } else if (e.origem == OrigemTexto::Campo) {
                    TField *campo = consulta ? consulta->FindField(e.nome) : nullptr;
                    if (!campo)
                        throw Exception(QStringLiteral("Campo não encontrado no relatório: ") + e.nome);
                    impressa.elementos[i].texto = campo->AsString();
                }
            }
        };
    }
    if (consulta) {
        rel.registros = consulta->RecordCount();
        // The layout's row index counts from zero and the query's record numbers from one.
        rel.AoRegistro = [&consulta](int i) { consulta->SetRecNo(i + 1); };
    }
    // The band hooks capture b and consulta, locals of this function, by reference, so the layout
    // must be prepared here, before Gera returns.
    return Prepara(rel);
}

} // namespace kv
