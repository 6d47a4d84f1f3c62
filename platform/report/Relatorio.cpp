/*
 * Lays banded reports out into pages without painting anything. Text is measured with font metrics
 * taken on a 72-dpi image and cached, and memos are wrapped into lines. A layout builder walks
 * each report's records, placing page headers, title, group headers and footers, details,
 * sub-details, summary and page footers, while it tracks the current vertical position and the
 * limit left above the page footers. Each visible element that prints is copied into its page with
 * its area in page coordinates. Prepara runs the builder over the whole chain into one page list,
 * then numbers the pages by runs and fills in the page counters.
 */
#include "platform/report/Relatorio.h"

#include "platform/util/BaseException.h"

#include <QFontMetricsF>
#include <QImage>

#include <algorithm>
#include <array>
#include <map>

namespace kv {

namespace {

// Text is measured on a 72-dpi device, where one pixel is one point, so the
// layout needs no painter and matches the PDF writer's units.
const QImage &dispositivoMedida()
{
    static const QImage imagem = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        // 2835 dots per metre times 0.0254 metres per inch is 72.009 dots per inch, the resolution
        // all metrics below are taken at.
        i.setDotsPerMeterX(2835);
        i.setDotsPerMeterY(2835);
        return i;
    }();
    return imagem;
}

// Fonts are asked for over and over with the same few settings; metrics
// objects are cheap to copy but slow to make.
const QFontMetricsF &metricas(const ElementoRel &e)
{
    // The key holds only what changes the metrics (family, size, bold, italic), so elements that
    // differ in colour or area share one entry. Nodes of a std::map never move, so the returned
    // reference stays valid as entries are added. The cache is never emptied, and each
    // quarter-point size that reduzParaCaber tries adds an entry.
    static std::map<QString, QFontMetricsF> cache;
    const QString chave = e.fonte + u'|' + QString::number(e.tamanho) + u'|' + QChar(e.negrito ? u'b' : u'-')
                          + QChar(e.italico ? u'i' : u'-');
    auto it = cache.find(chave);
    if (it == cache.end())
        it = cache.emplace(chave, QFontMetricsF(FonteElemento(e), &dispositivoMedida())).first;
    return it->second;
}

} // namespace

QFont FonteElemento(const ElementoRel &elemento, double dpi)
{
    QFont fonte(elemento.fonte);
    // Example: 8 points for a 300-dpi printer gives 8 × 72 / 300 = 1.92 points, which the
    // painter's 300/72 scale draws back at 8 points.
    fonte.setPointSizeF(elemento.tamanho * 72.0 / dpi);
    fonte.setBold(elemento.negrito);
    fonte.setItalic(elemento.italico);
    return fonte;
}

double AlturaLinha(const ElementoRel &elemento)
{
    return metricas(elemento).lineSpacing();
}

double Ascendente(const ElementoRel &elemento)
{
    return metricas(elemento).ascent();
}

double LarguraTexto(const ElementoRel &elemento, const QString &texto)
{
    return metricas(elemento).horizontalAdvance(texto);
}

QStringList QuebraLinhas(const ElementoRel &memo, double largura)
{
    const QFontMetricsF &fm = metricas(memo);
    QStringList linhas;
    // Carriage returns are dropped so that "\r\n" breaks only once. An empty paragraph still
    // yields one empty line, so an empty text wraps to one line and a text ending in "\n" ends
    // with an empty line.
    const QStringList paragrafos = QString(memo.texto).remove(u'\r').split(u'\n');
    for (const QString &paragrafo : paragrafos) {
        QString linha;
        // Splitting on single blanks turns a run of blanks into empty words, which are joined back
        // with their blanks while they fit.
        const QStringList palavras = paragrafo.split(u' ');
        for (QString palavra : palavras) {
            const QString tentativa = linha.isEmpty() ? palavra : linha + u' ' + palavra;
            // Greedy fill: a word joins the line while the joined text fits. With room for "ab cd"
            // but not "ab cd ef", "ef" starts the next line.
            if (fm.horizontalAdvance(tentativa) <= largura) {
                linha = tentativa;
                continue;
            }
            if (!linha.isEmpty())
                linhas << linha;
            // A word wider than the memo is cut where it reaches the edge.
            while (palavra.size() > 1 && fm.horizontalAdvance(palavra) > largura) {
                // n starts at 1, so each cut takes at least one character even when a single
                // character is wider than the memo, and the loop always moves on. The last piece
                // stays in linha to take the words that follow.
                qsizetype n = 1;
                while (n < palavra.size() && fm.horizontalAdvance(palavra.left(n + 1)) <= largura)
                    ++n;
                linhas << palavra.left(n);
                palavra = palavra.mid(n);
            }
            linha = palavra;
        }
        // Each paragraph ends by emitting its current line, even when that line is empty.
        linhas << linha;
    }
    return linhas;
}

ElementoRel &BandaRel::Adiciona(const ElementoRel &elemento)
{
    elementos.push_back(elemento);
    // The reference stays valid only until the band's next element is added, since the vector may
    // move its elements.
    return elementos.back();
}

ElementoRel &BandaRel::Texto(const QRectF &area, const QString &texto, double tamanho, bool negrito,
                             Qt::Alignment alinhamento)
{
    ElementoRel e;
    e.area = area;
    e.texto = texto;
    e.tamanho = tamanho;
    e.negrito = negrito;
    e.alinhamento = alinhamento;
    return Adiciona(e);
}

ElementoRel &BandaRel::Elemento(const QString &nome)
{
    // With duplicate names, the first element in the band wins.
    for (ElementoRel &e : elementos)
        if (e.nome == nome)
            return e;
    throw BaseException(QStringLiteral("Elemento de relatório não encontrado: ") + nome);
}

Relatorio::Relatorio() = default;
Relatorio::~Relatorio() = default;

BandaRel &Relatorio::Banda(TipoBanda tipo, double altura)
{
    // Bands are held by pointer, so the returned reference stays valid as more bands are added.
    m_bandas.push_back(std::make_unique<BandaRel>(tipo, altura));
    return *m_bandas.back();
}

QStringList PaginaRel::Textos() const
{
    std::vector<std::pair<QPointF, QString>> textos;
    // Only labels and memo lines count. Every line of a memo carries the memo's corner, so the
    // stable sort below keeps them in wrap order.
    for (const ItemPagina &item : itens) {
        if (item.elemento.tipo == TipoElemento::Texto)
            textos.emplace_back(item.area.topLeft(), item.elemento.texto);
        else if (item.elemento.tipo == TipoElemento::Memo)
            for (const QString &linha : item.linhas)
                textos.emplace_back(item.area.topLeft(), linha);
    }
    // Ordered by top, then by left: labels at (x 50, y 10) and (x 5, y 10) come out with x 5
    // first.
    std::stable_sort(textos.begin(), textos.end(), [](const auto &a, const auto &b) {
        return a.first.y() < b.first.y() || (a.first.y() == b.first.y() && a.first.x() < b.first.x());
    });
    QStringList r;
    for (const auto &t : textos)
        r << t.second;
    return r;
}

namespace {

// A quarter of a point at a time: the caption keeps as much of its size as
// its place allows.
void reduzParaCaber(ElementoRel &e)
{
    // Turned by 90 or 270 degrees, the text runs along the area's height. Example: a 10-point
    // label 120 points wide in a 100-point area drops by 0.25 points at a time until its measured
    // width is at most 100 or its size reaches 3.
    const double espaco = e.angulo % 180 != 0 ? e.area.height() : e.area.width();
    while (e.tamanho > 3 && LarguraTexto(e, e.texto) > espaco)
        e.tamanho = std::max(3.0, e.tamanho - 0.25);
}

// Keeps one page list across every report of a chain. Each call to documento appends one report's
// pages.
class Montador
{
public:
    std::vector<PaginaRel> paginas;

    void documento(Relatorio &rel, int indice)
    {
        m_rel = &rel;
        m_documento = indice;
        for (auto &lista : m_bandas)
            lista.clear();
        for (const auto &b : rel.Bandas())
            m_bandas[size_t(b->tipo)].push_back(b.get());
        m_abertos = false;
        m_chaves.clear();
        // Each report opens its own first page, and only that page gets the title bands.
        novaPagina(true);
        for (int r = 0; r < rel.registros; ++r) {
            // AoRegistro runs before the group check, so ChaveGrupo and the band handlers see the
            // record's data.
            if (rel.AoRegistro)
                rel.AoRegistro(r);
            grupos(r == 0);
            for (BandaRel *b : bandas(TipoBanda::Detalhe))
                imprime(*b);
            for (BandaRel *b : bandas(TipoBanda::SubDetalhe)) {
                // A sub-detail without an Itens callback prints no items.
                const int n = b->Itens ? b->Itens() : 0;
                for (int i = 0; i < n; ++i) {
                    if (b->AoItem)
                        b->AoItem(i);
                    imprime(*b);
                }
            }
        }
        // With zero records no group was opened, so no group footer prints; the summary still
        // does.
        if (m_abertos)
            for (BandaRel *b : bandas(TipoBanda::RodapeGrupo))
                imprime(*b);
        for (BandaRel *b : bandas(TipoBanda::Resumo))
            imprime(*b);
        fechaPagina();
    }

private:
    const std::vector<BandaRel *> &bandas(TipoBanda tipo) const { return m_bandas[size_t(tipo)]; }

    void grupos(bool primeiro)
    {
        const std::vector<BandaRel *> &cabecalhos = bandas(TipoBanda::CabecalhoGrupo);
        if (cabecalhos.empty())
            return;
        std::vector<QString> chaves;
        for (BandaRel *b : cabecalhos)
            chaves.push_back(b->ChaveGrupo ? b->ChaveGrupo() : QString());
        // All group levels share one key list. A change in any key closes and reopens every level,
        // printing all group footers and then all group headers. The first record always opens the
        // groups.
        if (!primeiro && chaves == m_chaves)
            return;
        if (m_abertos)
            for (BandaRel *b : bandas(TipoBanda::RodapeGrupo))
                imprime(*b);
        m_chaves = chaves;
        m_abertos = !cabecalhos.empty();
        for (BandaRel *b : cabecalhos)
            imprime(*b);
    }

    // Uses visibility as it stands when the page opens. The footers' own AntesImprimir runs only
    // later, in fechaPagina, after the limit is set.
    double alturaRodape() const
    {
        double h = 0;
        for (BandaRel *b : bandas(TipoBanda::RodapePagina))
            if (b->visivel)
                h += b->altura;
        return h;
    }

    void novaPagina(bool primeira)
    {
        if (!primeira)
            fechaPagina();
        PaginaRel p;
        p.tamanho = m_rel->pagina;
        p.documento = m_documento;
        paginas.push_back(std::move(p));
        m_vazia = true;
        m_y = m_rel->margens.top();
        // Example: an 841.9-point page with a 28-point bottom margin and one visible 30-point
        // footer leaves room down to 783.9.
        m_limite = m_rel->pagina.height() - m_rel->margens.bottom() - alturaRodape();
        for (BandaRel *b : bandas(TipoBanda::CabecalhoPagina))
            coloca(*b);
        if (primeira)
            for (BandaRel *b : bandas(TipoBanda::Titulo))
                coloca(*b);
        for (BandaRel *b : bandas(TipoBanda::CabecalhoColunas))
            coloca(*b);
        // Resetting after the headers means the first body band never moves to a new page, even
        // when the headers fill the page.
        m_vazia = true;
    }

    void fechaPagina()
    {
        // Footers start at the limit computed when the page opened, so they sit just above the
        // bottom margin however little of the body was used.
        m_y = m_limite;
        for (BandaRel *b : bandas(TipoBanda::RodapePagina))
            coloca(*b);
    }

    // A band that does not fit goes to the next page, unless the page holds
    // nothing but its headers yet: a band taller than a page would otherwise
    // open pages for ever.
    void imprime(BandaRel &b)
    {
        // The handler runs before the fit check, so the visibility and height it sets decide
        // whether the page breaks.
        if (b.AntesImprimir)
            b.AntesImprimir(b);
        if (!b.visivel)
            return;
        // On a page that holds only headers, the band prints even if it runs past the limit.
        if ((b.novaPaginaAntes || m_y + alturaEfetiva(b) > m_limite) && !m_vazia)
            novaPagina(false);
        colocaSemEvento(b);
        m_vazia = false;
    }

    double alturaEfetiva(const BandaRel &b) const
    {
        double h = b.altura;
        for (const ElementoRel &e : b.elementos)
            if (e.visivel && e.tipo == TipoElemento::Memo && e.ajustaAltura) {
                // Example: a 20-point band whose growing memo starts at 5 and wraps to 3 lines of
                // 10 points takes 5 + 30 = 35 points.
                const double altura = QuebraLinhas(e, e.area.width()).size() * AlturaLinha(e);
                h = std::max(h, e.area.top() + altura);
            }
        return h;
    }

    // Used for page bands: runs the handler, then places the band with no fit check and no page
    // break.
    void coloca(BandaRel &b)
    {
        if (b.AntesImprimir)
            b.AntesImprimir(b);
        if (b.visivel)
            colocaSemEvento(b);
    }

    void colocaSemEvento(const BandaRel &b)
    {
        // Elements are copied into the page with the band's origin at the left margin and the
        // current y. Handler changes made for later records therefore leave this page untouched.
        PaginaRel &p = paginas.back();
        const double altura = alturaEfetiva(b);
        const QPointF origem(m_rel->margens.left(), m_y);
        p.bandas.push_back({b.tipo, m_y, altura});
        for (const ElementoRel &e : b.elementos) {
            if (!e.visivel)
                continue;
            ItemPagina item{e, e.area.translated(origem), {}};
            if (e.tipo == TipoElemento::Texto && e.reduzParaCaber)
                reduzParaCaber(item.elemento);
            if (e.tipo == TipoElemento::Memo) {
                item.linhas = QuebraLinhas(e, e.area.width());
                const double linha = AlturaLinha(e);
                if (e.ajustaAltura) {
                    item.area.setHeight(item.linhas.size() * linha);
                } else {
                    // Only whole lines are kept: an area 25 points high with 10-point lines keeps
                    // 2. The 1e-6 keeps a quotient such as 2.9999999, caused by floating-point
                    // rounding, from counting as 2.
                    const qsizetype cabem = std::max<qsizetype>(0, qsizetype(e.area.height() / linha + 1e-6));
                    if (item.linhas.size() > cabem)
                        item.linhas = item.linhas.mid(0, cabem);
                }
            }
            p.itens.push_back(std::move(item));
        }
        // The position advances by the effective height, so a grown memo pushes the next band
        // down.
        m_y += altura;
    }

    Relatorio *m_rel = nullptr;
    // One list per band type, which relies on RodapePagina being the last enumerator. Each list
    // keeps the order in which its bands were added.
    std::array<std::vector<BandaRel *>, size_t(TipoBanda::RodapePagina) + 1> m_bandas;
    int m_documento = 0;
    double m_y = 0;
    double m_limite = 0;
    bool m_vazia = true;
    bool m_abertos = false;
    std::vector<QString> m_chaves;
};

// A run spans consecutive pages until a page whose report differs from the previous page's and
// asks for a restart. Example: A with 3 pages, B with 2 restarting and C with 1 not restarting
// gives A pages 1–3 of 3, and B plus C pages 1–3 of 3.
void numeraPaginas(std::vector<PaginaRel> &paginas, const std::vector<bool> &reinicia)
{
    size_t inicio = 0;
    while (inicio < paginas.size()) {
        size_t fim = inicio + 1;
        while (fim < paginas.size()
               && !(paginas[fim].documento != paginas[fim - 1].documento && reinicia[paginas[fim].documento]))
            ++fim;
        const int total = int(fim - inicio);
        for (size_t i = inicio; i < fim; ++i) {
            PaginaRel &p = paginas[i];
            p.numero = int(i - inicio) + 1;
            p.total = total;
            const QString numero = QString::number(p.numero);
            const QString paginasTexto = QString::number(total);
            for (ItemPagina &item : p.itens) {
                // Counters are replaced after layout, so a memo's lines were wrapped using the
                // width of the placeholder text.
                if (!item.elemento.contadorPaginas)
                    continue;
                auto troca = [&](QString &t) {
                    t.replace(QStringLiteral("%PAGINAS%"), paginasTexto).replace(QStringLiteral("%PAGINA%"), numero);
                };
                troca(item.elemento.texto);
                for (QString &linha : item.linhas)
                    troca(linha);
            }
        }
        inicio = fim;
    }
}

} // namespace

std::vector<PaginaRel> Prepara(Relatorio &relatorio)
{
    Montador montador;
    std::vector<bool> reinicia;
    int indice = 0;
    for (Relatorio *r = &relatorio; r; r = r->proximo, ++indice) {
        // Limits the chain to 1001 reports, which also stops a chain that loops back on itself.
        if (indice > 1000)
            throw BaseException(QStringLiteral("Encadeamento de relatórios circular."));
        // The first report always starts a run.
        reinicia.push_back(indice == 0 || r->reiniciaNumeracao);
        montador.documento(*r, indice);
    }
    numeraPaginas(montador.paginas, reinicia);
    return std::move(montador.paginas);
}

} // namespace kv
