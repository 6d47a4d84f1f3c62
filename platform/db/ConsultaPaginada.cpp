#include "platform/db/ConsultaPaginada.h"

#include "platform/db/PgResult.h"
#include "platform/db/TextoSql.h"

#include <vector>

namespace kv {

namespace {

// A word of the statement outside quotes, comments and parentheses.
struct CpPalavra
{
    QString texto; // in capitals
    int inicio;
    int fim;
};

// The statement's words and commas at the outer level, and whether it has
// anything but blanks and comments after a ";".
struct CpLeitura
{
    std::vector<CpPalavra> palavras;
    std::vector<int> virgulas;
    int fim = 0; // the text's end without a final ";" and blanks
    bool varios = false;
};

CpLeitura cpLer(const QString &sql)
{
    CpLeitura r;
    const int n = int(sql.size());
    int profundidade = 0;
    int i = 0;
    r.fim = n;
    while (i < n) {
        const QChar c = sql[i];
        if (const int depois = params_impl::skipNonCode(sql, i); depois != i) {
            i = depois;
        } else if (c == QLatin1Char('(')) {
            ++profundidade;
            ++i;
        } else if (c == QLatin1Char(')')) {
            --profundidade;
            ++i;
        } else if (c == QLatin1Char(';')) {
            r.fim = i;
            r.varios = params_impl::nextCode(sql, i + 1) != n;
            break;
        } else if (profundidade == 0 && c == QLatin1Char(',')) {
            r.virgulas.push_back(i);
            ++i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < n && (params_impl::isNameChar(sql[j]) || sql[j] == QLatin1Char('$')))
                ++j;
            // A parameter (":0", ":name") is no word.
            if (profundidade == 0 && (i == 0 || sql[i - 1] != QLatin1Char(':')))
                r.palavras.push_back({sql.mid(i, j - i).toUpper(), i, j});
            i = j;
        } else {
            ++i;
        }
    }
    while (r.fim > 0 && sql[r.fim - 1].isSpace())
        --r.fim;
    return r;
}

// Blanks dropped and letters in capitals outside quotes, to compare two
// expressions written alike.
QString cpNormal(QStringView texto)
{
    QString r;
    r.reserve(texto.size());
    bool aspas = false;
    for (QChar c : texto) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\''))
            aspas = !aspas;
        if (!aspas && c.isSpace())
            continue;
        r.append(aspas ? c : c.toUpper());
    }
    return r;
}

// The name the server gives a column written as `nome`: a quoted name as it
// is, any other with its letters A to Z made small (the server leaves other
// letters of a UTF-8 name as written).
QString cpNomeServidor(QStringView nome)
{
    const QStringView t = nome.trimmed();
    if (t.size() >= 2 && t.front() == QLatin1Char('"') && t.back() == QLatin1Char('"'))
        return t.mid(1, t.size() - 2).toString().replace(QStringLiteral("\"\""), QStringLiteral("\""));
    QString r = t.toString();
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return r;
}

// A plain name or a qualified one ("t.col", quoted parts allowed): its last
// part; empty for anything else.
QString cpUltimaParte(QStringView texto)
{
    const QStringView t = texto.trimmed();
    if (t.isEmpty())
        return {};
    qsizetype i = 0;
    qsizetype inicioParte = 0;
    while (i < t.size()) {
        inicioParte = i;
        if (t[i] == QLatin1Char('"')) {
            const qsizetype fecha = t.indexOf(QLatin1Char('"'), i + 1);
            if (fecha < 0)
                return {};
            i = fecha + 1;
        } else {
            if (!(t[i].isLetter() || t[i] == QLatin1Char('_')))
                return {};
            while (i < t.size() && (params_impl::isNameChar(t[i]) || t[i] == QLatin1Char('$')))
                ++i;
        }
        if (i == t.size())
            break;
        if (t[i] != QLatin1Char('.'))
            return {};
        ++i;
    }
    return cpNomeServidor(t.mid(inicioParte));
}

struct CpColuna
{
    QString expressao; // normalised
    QString nome;      // as the server names it; empty when unknown
    bool apelido = false;
};

} // namespace

std::optional<PlanoPaginas> PlanejaPaginas(const QString &sql)
{
    const CpLeitura l = cpLer(sql);
    if (l.varios || l.palavras.empty() || l.palavras.front().texto != QLatin1String("SELECT"))
        return std::nullopt;
    int from = -1;
    int orderBy = -1;
    for (std::size_t k = 1; k < l.palavras.size(); ++k) {
        const QString &w = l.palavras[k].texto;
        // A limit, a locking clause or a set operation reads whole.
        if (w == QLatin1String("LIMIT") || w == QLatin1String("OFFSET") || w == QLatin1String("FETCH") ||
            w == QLatin1String("FOR") || w == QLatin1String("INTO") || w == QLatin1String("UNION") ||
            w == QLatin1String("INTERSECT") || w == QLatin1String("EXCEPT"))
            return std::nullopt;
        if (w == QLatin1String("FROM") && from < 0)
            from = int(k);
        if (w == QLatin1String("ORDER") && k + 1 < l.palavras.size() && l.palavras[k + 1].texto == QLatin1String("BY"))
            orderBy = int(k);
    }
    if (from < 0 || orderBy < from)
        return std::nullopt;

    // The first key of the order, and its direction.
    const int inicioOrdem = l.palavras[std::size_t(orderBy) + 1].fim;
    int fimItem = l.fim;
    for (int v : l.virgulas)
        if (v > inicioOrdem && v < fimItem) {
            fimItem = v;
            break;
        }
    QString item = sql.mid(inicioOrdem, fimItem - inicioOrdem).trimmed();
    bool decrescente = false;
    std::vector<const CpPalavra *> doItem;
    for (const CpPalavra &p : l.palavras)
        if (p.inicio >= inicioOrdem && p.fim <= fimItem)
            doItem.push_back(&p);
    if (!doItem.empty()) {
        const QString &ultima = doItem.back()->texto;
        if (ultima == QLatin1String("NULLS") || ultima == QLatin1String("FIRST") || ultima == QLatin1String("LAST") ||
            ultima == QLatin1String("USING"))
            return std::nullopt;
        if (ultima == QLatin1String("DESC") || ultima == QLatin1String("ASC")) {
            decrescente = ultima == QLatin1String("DESC");
            item = sql.mid(inicioOrdem, doItem.back()->inicio - inicioOrdem).trimmed();
        }
    }
    if (item.isEmpty())
        return std::nullopt;

    // The columns of the listing, with the names the server gives them.
    int inicioLista = l.palavras.front().fim;
    if (l.palavras.size() > 1 && l.palavras[1].texto == QLatin1String("DISTINCT")) {
        if (l.palavras.size() > 2 && l.palavras[2].texto == QLatin1String("ON"))
            return std::nullopt;
        inicioLista = l.palavras[1].fim;
    } else if (l.palavras.size() > 1 && l.palavras[1].texto == QLatin1String("ALL")) {
        inicioLista = l.palavras[1].fim;
    }
    const int fimLista = l.palavras[std::size_t(from)].inicio;
    std::vector<CpColuna> colunas;
    int inicioColuna = inicioLista;
    std::vector<int> cortes;
    for (int v : l.virgulas)
        if (v > inicioLista && v < fimLista)
            cortes.push_back(v);
    cortes.push_back(fimLista);
    for (int corte : cortes) {
        const QStringView texto = QStringView(sql).mid(inicioColuna, corte - inicioColuna);
        CpColuna c;
        const CpPalavra *as = nullptr;
        for (const CpPalavra &p : l.palavras)
            if (p.inicio >= inicioColuna && p.fim <= corte && p.texto == QLatin1String("AS"))
                as = &p;
        if (as) {
            c.expressao = cpNormal(QStringView(sql).mid(inicioColuna, as->inicio - inicioColuna));
            c.nome = cpUltimaParte(QStringView(sql).mid(as->fim, corte - as->fim));
            c.apelido = true;
        } else {
            c.expressao = cpNormal(texto);
            c.nome = cpUltimaParte(texto);
        }
        colunas.push_back(c);
        inicioColuna = corte + 1;
    }

    // The key is the column the order names: by its position, by the name
    // the listing gives it, or by the expression it shows.
    const CpColuna *chave = nullptr;
    bool ok = false;
    const int posicao = item.toInt(&ok);
    if (ok) {
        if (posicao < 1 || posicao > int(colunas.size()))
            return std::nullopt;
        chave = &colunas[std::size_t(posicao - 1)];
    } else {
        const QString nomeItem = cpUltimaParte(item);
        const bool qualificado = item.contains(QLatin1Char('.'));
        for (const CpColuna &c : colunas)
            if (!qualificado && !nomeItem.isEmpty() && c.nome == nomeItem) {
                if (chave)
                    return std::nullopt;
                chave = &c;
            }
        if (!chave) {
            const QString expressao = cpNormal(item);
            for (const CpColuna &c : colunas)
                if (c.expressao == expressao) {
                    if (chave)
                        return std::nullopt;
                    chave = &c;
                }
        }
    }
    if (!chave || chave->nome.isEmpty())
        return std::nullopt;
    // The outer statement names the key: it must name one column only.
    int mesmoNome = 0;
    for (const CpColuna &c : colunas)
        mesmoNome += c.nome == chave->nome ? 1 : 0;
    if (mesmoNome != 1)
        return std::nullopt;
    return PlanoPaginas{sql.left(l.fim), chave->nome, decrescente};
}

ConsultaPaginada::ConsultaPaginada() = default;
ConsultaPaginada::~ConsultaPaginada() = default;

void ConsultaPaginada::OpenCursor(std::unique_ptr<kv::PgResult> &result)
{
    m_plano = TamanhoPagina > 0 ? PlanejaPaginas(SQL.Text()) : std::nullopt;
    m_ultimaChave.reset();
    if (!m_plano) {
        m_fase = Fase::Fim;
        TQuery::OpenCursor(result);
        return;
    }
    // Descending, the rows without a key come first.
    m_fase = m_plano->decrescente ? Fase::Nulos : Fase::Valores;
    result = proximaPagina();
    while (result->rows() == 0 && m_fase != Fase::Fim)
        result = proximaPagina();
}

std::unique_ptr<kv::PgResult> ConsultaPaginada::proximaPagina()
{
    QString chave = m_plano->chave;
    chave.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QString coluna = QStringLiteral("kv_pagina.\"") + chave + QLatin1Char('"');
    QString sql = QStringLiteral("select * from (\n") + m_plano->interna + QStringLiteral("\n) as kv_pagina where ");
    const bool nulos = m_fase == Fase::Nulos;
    if (nulos) {
        sql += coluna + QStringLiteral(" is null");
    } else {
        sql += coluna + QStringLiteral(" is not null");
        if (m_ultimaChave)
            sql += QStringLiteral(" and ") + coluna + (m_plano->decrescente ? QStringLiteral(" < ") : QStringLiteral(" > ")) +
                   QStringLiteral(":kv_chave");
        // Every row that ties with the page's last key comes with it.
        sql += QStringLiteral(" order by ") + coluna + (m_plano->decrescente ? QStringLiteral(" desc") : QString()) +
               QStringLiteral(" fetch first %1 rows with ties").arg(TamanhoPagina);
    }
    m_pagina.SetDatabase(Database());
    m_pagina.SQL.SetText(sql);
    m_pagina.Params.AssignValues(Params);
    // The key goes back as the server wrote it, of the type the server
    // infers from the column.
    if (TParam *p = m_pagina.Params.FindParam(QStringLiteral("kv_chave")))
        p->SetAsString(m_ultimaChave.value_or(QString()));
    std::unique_ptr<kv::PgResult> r = m_pagina.Run();

    if (nulos) {
        m_fase = m_plano->decrescente ? Fase::Valores : Fase::Fim;
    } else if (r->rows() < TamanhoPagina) {
        m_fase = m_plano->decrescente ? Fase::Fim : Fase::Nulos;
    } else {
        int indice = -1;
        for (int c = 0; c < r->columns() && indice < 0; ++c)
            if (r->columnName(c) == m_plano->chave)
                indice = c;
        if (indice < 0)
            DatabaseError(QStringLiteral("Field '%1' not found").arg(m_plano->chave));
        const int ultima = r->rows() - 1;
        m_ultimaChave = QString::fromUtf8(r->value(ultima, indice), r->length(ultima, indice));
    }
    return r;
}

bool ConsultaPaginada::CanFetchMore() const
{
    return Active() && m_fase != Fase::Fim;
}

int ConsultaPaginada::FetchMore()
{
    if (!CanFetchMore())
        return 0;
    const int antes = RecordCount();
    while (m_fase != Fase::Fim) {
        std::unique_ptr<kv::PgResult> r = proximaPagina();
        if (r->rows() > 0) {
            AppendRows(std::move(r));
            break;
        }
    }
    return RecordCount() - antes;
}

void ConsultaPaginada::LeTudo()
{
    DisableControls();
    try {
        while (CanFetchMore())
            FetchMore();
    } catch (...) {
        EnableControls();
        throw;
    }
    EnableControls();
}

} // namespace kv
