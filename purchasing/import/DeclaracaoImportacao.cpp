#include "purchasing/import/DeclaracaoImportacao.h"

#include "core/RotinasNumero.h"
#include "dfe/core/TRURoXmlDocument.h"
#include "dfe/core/TRURoXmlNode.h"
#include "platform/db/Exceptions.h"
#include "platform/util/BaseException.h"

#include <QFile>
#include <QHash>
#include <QList>

#include <algorithm>

#include <functional>
#include <optional>

namespace kv::di {

namespace {

constexpr Rounding Par = Rounding::HalfEven;

// The statement's markers match with only A to Z folded to lower case.
QString dobra(const QString &texto)
{
    QString r = texto;
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return r;
}

// The statement, read forward from a position that only moves on. Each
// marker remembers where it was last searched and found, so a marker looked
// for again from a position before that find (or after a failed search) is
// answered without scanning again: reading the whole statement costs one
// pass per marker, however many blocks it holds.
class Trabalho
{
public:
    explicit Trabalho(const QString &texto) : m_texto(texto), m_dobrado(dobra(texto)) {}

    // What is left to read.
    int Tamanho() const { return static_cast<int>(m_texto.size() - m_pos); }
    // Moves to the first occurrence of the word (exact, case included);
    // false, and nothing moved, when it does not occur.
    bool CortaEm(const QString &palavra)
    {
        const qsizetype p = procura(m_texto, m_exatas, palavra, m_pos);
        if (p < 0)
            return false;
        m_pos = p;
        return true;
    }
    void Avanca(qsizetype n) { m_pos = std::min(m_pos + n, m_texto.size()); }
    // The text between the markers: the position moves to the start
    // marker and then to the end marker. A start marker that does not occur
    // gives nothing and moves nothing; an end marker that does not follow
    // gives nothing and leaves the position past the start marker.
    QString TextoEntre(const QString &inicio, const QString &fim)
    {
        const QString i = dobra(inicio);
        const qsizetype p = procura(m_dobrado, m_dobradas, i, m_pos);
        if (p < 0)
            return QString();
        m_pos = p;
        const qsizetype f = procura(m_dobrado, m_dobradas, dobra(fim), p + i.size());
        if (f < 0) {
            m_pos = p + i.size();
            return QString();
        }
        const QString valor = m_texto.mid(p + i.size(), f - p - i.size());
        m_pos = f;
        return valor;
    }
    Decimal ValorEntre(const QString &inicio, const QString &fim) { return TextoParaValor(TextoEntre(inicio, fim)); }

private:
    // Where a marker was searched from and what was found (-1: nothing).
    struct Busca {
        qsizetype de = 0, achado = -1;
    };
    static qsizetype procura(const QString &texto, QHash<QString, Busca> &buscas, const QString &marca, qsizetype de)
    {
        const auto b = buscas.constFind(marca);
        if (b != buscas.cend() && b->de <= de && (b->achado < 0 || b->achado >= de))
            return b->achado;
        const qsizetype achado = texto.indexOf(marca, de);
        buscas.insert(marca, Busca{de, achado});
        return achado;
    }
    QString m_texto, m_dobrado;
    qsizetype m_pos = 0;
    QHash<QString, Busca> m_exatas, m_dobradas;
};

QString u(const char *texto)
{
    return QString::fromUtf8(texto);
}

TRURoXmlNode *filho(const TRURoXmlNode &pai, const QString &nome)
{
    return pai.Children().Find(nome);
}

TRURoXmlNode &exigido(const TRURoXmlNode &pai, const char *nome)
{
    TRURoXmlNode *no = filho(pai, QString::fromLatin1(nome));
    if (!no)
        throw Exception(QStringLiteral("Nó: ") + QString::fromLatin1(nome) + QStringLiteral(" não encontrado no nó: ")
                        + pai.GetName());
    return *no;
}

QString texto(const TRURoXmlNode &pai, const char *nome)
{
    return exigido(pai, nome).GetContent();
}

// The element's digits as a plain number, divided as the file implies the
// decimals. The layout writes digits only, the decimals implied: a sign, a
// point or anything else is refused (a "-" read as a negative quantity, a
// "10.5" as 0.000105), and so is a figure longer than the layout's fields.
Decimal numero(const TRURoXmlNode &pai, const char *nome, qint64 divisor)
{
    const QString t = texto(pai, nome).trimmed();
    bool digitos = !t.isEmpty() && t.size() <= 18;
    for (const QChar c : t)
        digitos = digitos && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    Decimal d;
    if (!digitos || !Decimal::tryParse(t, &d))
        throw EConvertError(QStringLiteral("Nó: %1 do nó: %2 deve conter apenas dígitos: '%3'")
                                .arg(QString::fromLatin1(nome), pai.GetName(), t.left(40)));
    return d.divide(Decimal(static_cast<long long>(divisor)));
}

// Exactly eight digits, year, month and day: seven or nine would read as
// another date.
QDate data(const TRURoXmlNode &pai, const char *nome)
{
    const QString t = texto(pai, nome).trimmed();
    bool digitos = t.size() == 8;
    for (const QChar c : t)
        digitos = digitos && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digitos)
        throw EConvertError(QStringLiteral("Nó: %1 do nó: %2 deve conter a data em 8 dígitos (AAAAMMDD): '%3'")
                                .arg(QString::fromLatin1(nome), pai.GetName(), t.left(40)));
    const QDate d(StrToInt(t.mid(0, 4)), StrToInt(t.mid(4, 2)), StrToInt(t.mid(6, 2)));
    if (!d.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(t));
    return d;
}

// Every child element of that name, in document order.
void cadaFilho(const TRURoXmlNode &pai, const QString &nome, const std::function<void(const TRURoXmlNode &)> &f)
{
    for (TRURoXmlNode *n : pai.Children())
        if (n->GetName() == nome)
            f(*n);
}

} // namespace

Decimal TCotacao::Taxa() const
{
    return ValorMoeda.sign() > 0 ? ValorReais.divide(ValorMoeda, 4, Par) : Decimal();
}

Decimal TProduto::ValorUnitarioReais() const
{
    return Cotacao.Taxa().multiply(ValorUnitario, 10, Par);
}

TNotaFiscal::TNotaFiscal(QObject *) {}

void TNotaFiscal::CarregarArquivo(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo: ") + caminho);
    // One byte over the limit is enough for the XML layer to refuse it.
    CarregarTexto(arquivo.read(kv::xml::TamanhoMaximoPadrao + 1));
}

void TNotaFiscal::CarregarTexto(const QByteArray &xml)
{
    ValorMercadorias = Decimal();
    ValorProdutos = Decimal();
    TRURoXmlDocument documento;
    documento.LoadFromXml(xml);
    const TRURoXmlNode *raiz = documento.Root();
    if (!raiz || raiz->GetName() != QLatin1String("ListaDeclaracoes"))
        throw Exception(u("Nó: \"ListaDeclaracoes\" não encontrado"));
    const TRURoXmlNode &di = exigido(*raiz, "declaracaoImportacao");
    DataRegistro = data(di, "dataRegistro");
    for (TRURoXmlNode *n : di.Children()) {
        const QString nome = n->GetName();
        if (nome == QLatin1String("informacaoComplementar")) {
            const QString complemento = n->GetContent();
            if (complemento.size() > TamanhoMaximoComplemento)
                throw Exception(QStringLiteral("Nó: informacaoComplementar do nó: %1 excede %2 caracteres.")
                                    .arg(di.GetName())
                                    .arg(TamanhoMaximoComplemento));
            lerComplemento(complemento);
            continue;
        }
        if (nome != QLatin1String("adicao"))
            continue;
        const TRURoXmlNode &no = *n;
        TAdicao &a = Adicoes.Add();
        a.NumeroDI = texto(no, "numeroDI");
        a.NumeroAdicao = texto(no, "numeroAdicao");
        a.BasePisCofins = numero(no, "pisCofinsBaseCalculoValor", 100);
        a.AliquotaPis = numero(no, "pisPasepAliquotaAdValorem", 100);
        numero(no, "pisPasepAliquotaValorRecolher", 100);
        a.AliquotaCofins = numero(no, "cofinsAliquotaAdValorem", 100);
        numero(no, "cofinsAliquotaValorRecolher", 100);
        numero(no, "iiBaseCalculo", 100);
        a.AliquotaII = numero(no, "iiAliquotaAdValorem", 100);
        numero(no, "iiAliquotaValorRecolher", 100);
        a.AliquotaIPI = numero(no, "ipiAliquotaAdValorem", 100);
        numero(no, "ipiAliquotaValorRecolher", 100);
        a.ValorMercadorias = Decimal();
        cadaFilho(no, QStringLiteral("mercadoria"), [&](const TRURoXmlNode &m) {
            TProduto &p = a.Produtos.Add();
            p.Cotacao.ValorMoeda = numero(no, "condicaoVendaValorMoeda", 100);
            p.Cotacao.ValorReais = numero(no, "condicaoVendaValorReais", 100);
            p.Descricao = texto(m, "descricaoMercadoria");
            p.Sequencia = StrToInt(texto(m, "numeroSequencialItem").trimmed());
            p.Quantidade = numero(m, "quantidade", 100000);
            p.Unidade = texto(m, "unidadeMedida");
            p.ValorUnitario = numero(m, "valorUnitario", 10000000);
            const Decimal valor = p.ValorUnitarioReais().multiply(p.Quantidade);
            a.ValorMercadorias += valor;
            ValorMercadorias += valor;
        });
    }
}

void TNotaFiscal::lerComplemento(const QString &texto)
{
    Trabalho a(texto);
    PesoLiquido = a.ValorEntre(u("PESO LIQUIDO:"), u("Kgs"));
    PesoBruto = a.ValorEntre(u("PESO BRUTO..:"), u("Kgs"));
    a.ValorEntre(u("PIS/COFINS.......................: R$ "), u("PIS IMPORTAçãO "));
    Trabalho b(texto);
    ValorIPI = b.ValorEntre(u("I.P.I. IMPORTAçãO RECOLHIDO.................: R$ "), u("VALOR BASE PIS"));
    ValorICMS = b.ValorEntre(u("ICMS.....:"), u("Frete Internacional"));
    Trabalho c(texto);
    const QString comissaria = c.TextoEntre(u("DADOS COMISSARIA: "), u("ENDERECO:")).trimmed();
    const auto soma = [this](TAdicao &adicao) {
        CalcularProdutos(adicao);
        BaseICMS += adicao.BaseICMS;
        ValorProdutos += adicao.ValorCusto;
    };
    if (!comissaria.isEmpty() && comissaria == ComissariaLayout2) {
        // Broker layout 2: additions by number as integers; a block without
        // a number serves every addition in turn.
        if (!c.CortaEm(u("DEMONSTRATIVO DE CALCULOS:")))
            return;
        const QString proximo = u("ADIÇÃO:");
        // The additions by number, read once: a block finds its own without
        // going through them all.
        std::optional<QHash<int, QList<int>>> porNumero;
        QList<int> todas;
        for (int i = 0; i < Adicoes.Count(); ++i)
            todas << i;
        do {
            const int antes = c.Tamanho();
            const QString numeroTexto = c.TextoEntre(u("ADIÇÃO: "), u(" - NCM:")).trimmed();
            bool inteiro = false;
            const int numeroBloco = numeroTexto.toInt(&inteiro);
            if (!numeroTexto.isEmpty() && !porNumero) {
                porNumero.emplace();
                for (int i = 0; i < Adicoes.Count(); ++i)
                    (*porNumero)[StrToInt(Adicoes[i].NumeroAdicao.trimmed())] << i;
            }
            const QList<int> &doBloco = numeroTexto.isEmpty() ? todas : porNumero->value(inteiro ? numeroBloco : 0);
            for (const int i : doBloco) {
                TAdicao &adicao = Adicoes[i];
                c.ValorEntre(u("VALOR ADUANEIRO .......R$ "), u("I.I."));
                adicao.TaxaSiscomex = c.ValorEntre(u("TX.SISCOMEX............R$ "), QString(QChar(10)));
                adicao.BaseICMS = adicao.AliquotaICMS = adicao.ValorICMS = Decimal();
                soma(adicao);
            }
            // A block whose reading moved nothing is not read again.
            if (c.Tamanho() == antes)
                c.Avanca(1);
        } while (c.CortaEm(proximo));
        return;
    }
    // Layout 1: additions by number compared as text.
    const QString bloco = u("ADICAO");
    QHash<QString, QList<int>> porTexto;
    for (int i = 0; i < Adicoes.Count(); ++i)
        porTexto[Adicoes[i].NumeroAdicao] << i;
    while (c.CortaEm(bloco)) {
        const int antes = c.Tamanho();
        const QString numeroBloco = c.TextoEntre(u("ADICAO.............:"), u("NCM")).trimmed();
        for (const int i : porTexto.value(numeroBloco)) {
            TAdicao &adicao = Adicoes[i];
            c.ValorEntre(u("Despesas Aduaneiras:"), u("Taxa Siscomex"));
            adicao.TaxaSiscomex = c.ValorEntre(u("Taxa Siscomex......:"), u("Base CAlculo PIS"));
            adicao.BaseICMS = c.ValorEntre(u("Base CAlculo ICMS..:"), u("ICMS...............:"));
            adicao.AliquotaICMS = c.ValorEntre(u("ICMS...............:"), u("Red:"));
            adicao.ValorICMS = c.ValorEntre(u("R$"), u("CAmbio"));
            soma(adicao);
        }
        if (c.Tamanho() == antes)
            c.Avanca(bloco.size());
    }
}

void TNotaFiscal::CalcularProdutos(TAdicao &adicao) const
{
    adicao.ValorCusto = Decimal();
    const Decimal total = ValorMercadorias;
    for (int i = 0; i < adicao.Produtos.Count(); ++i) {
        TProduto &p = adicao.Produtos[i];
        const Decimal v = p.ValorUnitarioReais().multiply(p.Quantidade);
        const bool temValor = v.sign() > 0;
        // The good's share of the addition, applied as v × amount ÷ whole so
        // that no rounded share is carried into the amounts.
        const auto parte = [&](const Decimal &valor, const Decimal &todo) {
            return temValor && todo.sign() != 0 ? v.multiply(valor).divide(todo, 2, Par) : Decimal();
        };
        TPisCofins &pc = p.PisCofins;
        pc.AliquotaPis = adicao.AliquotaPis;
        pc.AliquotaCofins = adicao.AliquotaCofins;
        pc.Base = parte(adicao.BasePisCofins, adicao.ValorMercadorias);
        pc.ValorPis = pc.Base.multiply(pc.AliquotaPis).divide(Decimal(100), 2, Par);
        pc.ValorCofins = pc.Base.multiply(pc.AliquotaCofins).divide(Decimal(100), 2, Par);
        TImpostoImportacao &ii = p.ImpostoImportacao;
        ii.Aliquota = adicao.AliquotaII;
        ii.Base = pc.Base.round(2, Par);
        ii.Valor = ii.Base.multiply(ii.Aliquota).divide(Decimal(100), 2, Par);
        p.IPI.Aliquota = adicao.AliquotaIPI;
        p.IPI.Valor = (pc.Base + ii.Valor).multiply(p.IPI.Aliquota).divide(Decimal(100), 2, Par);
        p.ICMS.Aliquota = adicao.AliquotaICMS;
        p.ICMS.Valor = parte(adicao.ValorICMS, adicao.ValorMercadorias);
        p.ValorSiscomex = parte(adicao.TaxaSiscomex, adicao.ValorMercadorias);
        p.OutrasDespesas = pc.ValorPis + pc.ValorCofins + p.ValorSiscomex;
        // A good of no quantity has no unit cost.
        p.CustoUnitario = p.Quantidade.sign() > 0 ? (pc.Base + ii.Valor).divide(p.Quantidade, 8, Par) : Decimal();
        const Decimal custo = p.CustoUnitario.multiply(p.Quantidade);
        // The ICMS base is the good's share of the whole declaration's.
        p.ICMS.Base = adicao.BaseICMS.sign() > 0 ? parte(adicao.BaseICMS, total)
                                                 : custo + p.IPI.Valor + p.OutrasDespesas + p.ICMS.Valor;
        adicao.ValorCusto += custo;
    }
}

} // namespace kv::di
