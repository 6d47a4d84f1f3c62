// The software printer's Sintegra records: the coupon items of the day kept
// in its memory, the day's records 60M, 60A, 60D and 60I that its Z writes,
// laid out as a printer's Sintegra file gives them, and the file of a
// period made from them.
#include "ecf/virtual/TRURoECFVirtual.h"

#include "core/CamposFixos.h"

#include <QFile>
#include <QSaveFile>

#include <map>
#include <utility>

using kv::Decimal;

namespace {

constexpr int kLargura = 126;

// One item of the day, as ItensDia keeps it.
struct ItemDia {
    QDate dia;
    int coo = 0, item = 0;
    QString codigo;
    Decimal qtd, valor;
    int aliqPos = 0;
    bool cancelado = false;

    QString texto() const
    {
        return dia.toString(QStringLiteral("yyyyMMdd")) + u'|' + QString::number(coo) + u'|' + QString::number(item)
               + u'|' + codigo + u'|' + TextoNumeroEstadoECF(qtd) + u'|' + TextoNumeroEstadoECF(valor) + u'|'
               + QString::number(aliqPos) + u'|' + (cancelado ? QStringLiteral("C") : QString()) + u'|';
    }
    // False for a text that is not one (a state file edited by hand).
    bool le(const QString &t)
    {
        const QStringList c = t.split(u'|');
        if (c.size() < 8)
            return false;
        bool ok1 = false, ok2 = false, ok3 = false;
        dia = QDate::fromString(c[0], QStringLiteral("yyyyMMdd"));
        coo = c[1].toInt(&ok1);
        item = c[2].toInt(&ok2);
        codigo = c[3];
        aliqPos = c[6].toInt(&ok3);
        cancelado = c[7] == QLatin1String("C");
        try {
            qtd = LerNumeroEstadoECF(c[4]);
            valor = LerNumeroEstadoECF(c[5]);
        } catch (const std::exception &) {
            return false;
        }
        return dia.isValid() && ok1 && ok2 && ok3;
    }
};

QString texto(const QString &t, int largura)
{
    return t.left(largura).leftJustified(largura, u' ');
}

// An amount with `casas` implied decimals, halves to even, through the
// checked writer: a counter or amount past its digits stops the Z's records
// (it kept a longer number's last digits, a wrong figure in a fiscal file).
kv::RegistroFixo &valor(kv::RegistroFixo &r, const QString &campo, const Decimal &v, int largura, int casas = 2)
{
    return r.Valor(campo, v.round(casas, kv::Rounding::HalfEven), largura, casas);
}

// Type, subtype, date and serial: the first 31 columns of every record 60.
kv::RegistroFixo inicio(QChar subtipo, const QDate &dia, const QString &serie, const QString &documento)
{
    const QString tipo = QStringLiteral("60") + subtipo;
    kv::RegistroFixo r({tipo, documento}, tipo);
    r.Data(QStringLiteral("Data"), dia).TextoInteiro(QStringLiteral("Número de Série"), serie, 20, true);
    return r;
}

// The situation of a rate of the table: a letter code for the exempt (I),
// substituted (F), untaxed (N) and service (ISS) totalisers, otherwise its
// rate in four digits.
QString situacao(const TRURoECFAliquota &a)
{
    if (a.Tipo() == u'S')
        return QStringLiteral("ISS ");
    const QChar letra = a.Indice.isEmpty() ? QChar() : a.Indice.at(0).toUpper();
    if (letra == u'F' || letra == u'I' || letra == u'N')
        return texto(QString(letra), 4);
    kv::RegistroFixo r({QStringLiteral("60A"), QStringLiteral("alíquota ") + a.Indice});
    return valor(r, QStringLiteral("Situação Tributária"), a.Aliquota, 4).Texto();
}

bool ehAliquota(const QString &situacao)
{
    return !situacao.isEmpty() && situacao.at(0).isDigit();
}

} // namespace

QString TRURoECFVirtualClass::NomeArqSintegra()
{
    if (NomeArqINI.isEmpty())
        NomeArqINI = NomeArqINIPadrao();
    QString base = NomeArqINI;
    if (base.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
        base.chop(4);
    return base + QStringLiteral("_sintegra.txt");
}

void TRURoECFVirtualClass::RegistraItensDia(int coo, bool cancelado)
{
    for (int i = 0; i < Cupom.Itens.Count(); ++i) {
        const TRURoECFVirtualClassItemCupom *item = Cupom.Itens.Objects(i);
        // An item cancelled in the coupon sold nothing.
        if (item->Qtd <= Decimal())
            continue;
        ItemDia d;
        d.dia = DiaMovimento.date();
        d.coo = coo;
        d.item = item->Sequencia > 0 ? item->Sequencia : i + 1;
        d.codigo = item->Codigo;
        d.qtd = item->Qtd;
        d.valor = item->ValorLiquido();
        d.aliqPos = item->AliqPos;
        d.cancelado = cancelado;
        ItensDia << d.texto();
    }
}

void TRURoECFVirtualClass::CancelaItensDia(int coo)
{
    for (QString &t : ItensDia) {
        ItemDia d;
        if (d.le(t) && d.coo == coo && d.dia == DiaMovimento.date()) {
            d.cancelado = true;
            t = d.texto();
        }
    }
}

void TRURoECFVirtualClass::GravaRegistrosSintegraDia()
{
    const QDate dia = DiaMovimento.date();
    const QString serie = fpNumSerie.trimmed();
    const TRURoECFAliquotas *aliquotas = GetAliquotas();
    const auto rotulo = [&](int aliqPos) -> std::pair<QString, Decimal> {
        if (aliqPos < 0 || aliqPos >= aliquotas->Count())
            return {QStringLiteral("N   "), Decimal()};
        return {situacao(*aliquotas->Objects(aliqPos)), aliquotas->Objects(aliqPos)->Aliquota};
    };

    QStringList linhas;
    const QString doDia = QStringLiteral("dia ") + dia.toString(QStringLiteral("dd/MM/yyyy"));
    // 60M: the day's counters; this Z is the day's last document.
    {
        kv::RegistroFixo m = inicio(u'M', dia, serie, doDia);
        m.Zeros(QStringLiteral("Número do ECF"), fpNumECF, 3)
            .Fixo(QStringLiteral("2D"))
            .Zeros(QStringLiteral("COO Inicial"), COOInicial + 1, 6)
            .Zeros(QStringLiteral("COO Final"), fpNumCupom + 1, 6)
            .Zeros(QStringLiteral("CRZ"), ReducoesZ + 1, 6)
            .Zeros(QStringLiteral("CRO"), fpNumCRO, 3);
        valor(m, QStringLiteral("Venda Bruta"), ArredondaECF(fpVendaBruta), 16);
        valor(m, QStringLiteral("Grande Total"), ArredondaECF(fpGrandeTotal), 16).Texto(QStringLiteral("Brancos"), QString(), 37);
        linhas << m.Linha(kLargura);
    }

    // 60A: each totaliser of the day; together they make the gross sale.
    std::map<QString, Decimal> totais;
    for (int i = 0; i < aliquotas->Count(); ++i)
        totais[situacao(*aliquotas->Objects(i))] += aliquotas->Objects(i)->Total;
    totais[QStringLiteral("CANC")] += CuponsCanceladosTotal + CuponsCanceladosEmAbertoTotal
                                      + CuponsCanceladosTotalISSQN + CuponsCanceladosEmAbertoTotalISSQN;
    totais[QStringLiteral("DESC")] += fpTotalDescontos + fpTotalDescontosISSQN;
    for (const auto &[codigo, total] : totais)
        if (total.round(2) > Decimal()) {
            kv::RegistroFixo a = inicio(u'A', dia, serie, doDia + QStringLiteral(", totalizador ") + codigo.trimmed());
            a.TextoInteiro(QStringLiteral("Situação Tributária"), codigo, 4);
            valor(a, QStringLiteral("Valor Acumulado"), total, 12).Texto(QStringLiteral("Brancos"), QString(), 79);
            linhas << a.Linha(kLargura);
        }

    // The day's items: 60D sums what was sold by product and situation,
    // 60I lists every item, those of a cancelled coupon as CANC. A letter
    // code has no base and no ICMS.
    std::map<std::pair<QString, QString>, std::pair<Decimal, Decimal>> produtos;
    QStringList itens;
    for (const QString &t : ItensDia) {
        ItemDia d;
        if (!d.le(t) || d.dia != dia)
            continue;
        const auto [codigo, aliquota] = rotulo(d.aliqPos);
        const bool tributado = !d.cancelado && ehAliquota(codigo);
        const Decimal base = tributado ? d.valor : Decimal();
        const Decimal icms = tributado ? ArredondaECF(base.multiply(aliquota).divide(Decimal(100))) : Decimal();
        {
            kv::RegistroFixo i = inicio(u'I', dia, serie, QStringLiteral("cupom %1, item %2").arg(d.coo).arg(d.item));
            i.Fixo(QStringLiteral("2D"))
                .Zeros(QStringLiteral("COO"), d.coo, 6)
                .Zeros(QStringLiteral("Número do Item"), d.item, 3)
                .TextoInteiro(QStringLiteral("Código do Produto"), d.codigo, 14);
            valor(i, QStringLiteral("Quantidade"), d.qtd, 13, 3);
            valor(i, QStringLiteral("Valor"), d.valor, 13);
            valor(i, QStringLiteral("Base de Cálculo"), base, 12)
                .TextoInteiro(QStringLiteral("Situação Tributária"), d.cancelado ? QStringLiteral("CANC") : codigo, 4);
            valor(i, QStringLiteral("ICMS"), icms, 12).Texto(QStringLiteral("Brancos"), QString(), 16);
            itens << i.Linha(kLargura);
        }
        if (d.cancelado)
            continue;
        auto &[qtd, total] = produtos[{d.codigo, codigo}];
        qtd += d.qtd;
        total += d.valor;
    }
    for (const auto &[chave, soma] : produtos) {
        const auto &[codigo, situacaoProduto] = chave;
        const bool tributado = ehAliquota(situacaoProduto);
        const Decimal aliquota = tributado ? Decimal::fromString(situacaoProduto).divide(Decimal(100)) : Decimal();
        const Decimal base = tributado ? soma.second : Decimal();
        const Decimal icms = tributado ? ArredondaECF(base.multiply(aliquota).divide(Decimal(100))) : Decimal();
        kv::RegistroFixo r = inicio(u'D', dia, serie, doDia + QStringLiteral(", produto ") + codigo);
        r.TextoInteiro(QStringLiteral("Código do Produto"), codigo, 14);
        valor(r, QStringLiteral("Quantidade"), soma.first, 13, 3);
        valor(r, QStringLiteral("Valor"), soma.second, 16);
        valor(r, QStringLiteral("Base de Cálculo"), base, 16)
            .TextoInteiro(QStringLiteral("Situação Tributária"), situacaoProduto, 4);
        valor(r, QStringLiteral("ICMS"), icms, 13).Texto(QStringLiteral("Brancos"), QString(), 19);
        linhas << r.Linha(kLargura);
    }
    linhas << itens;

    // The day replaces its own earlier records (a Z taken again), and the
    // other days stay.
    const QString nome = NomeArqSintegra();
    QStringList arquivo;
    {
        QFile f(nome);
        if (f.exists() && !f.open(QIODevice::ReadOnly))
            throw ERURoECFErro(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(nome, f.errorString()));
        if (f.isOpen())
            arquivo = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    const QString chave = dia.toString(QStringLiteral("yyyyMMdd")) + texto(serie, 20);
    QStringList ficam;
    for (const QString &l : arquivo)
        if (!(l.startsWith(QStringLiteral("60")) && l.mid(3, 28) == chave))
            ficam << l;
    ficam << linhas;
    QSaveFile saida(nome);
    if (!saida.open(QIODevice::WriteOnly) || saida.write((ficam.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0
        || !saida.commit())
        throw ERURoECFErro(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(nome, saida.errorString()));
}

void TRURoECFVirtualClass::ArquivoMFD_DLL(const QDateTime &dataInicial, const QDateTime &dataFinal,
                                          const QString &nomeArquivo, const TRURoECFTiposDocumento &, int finalidade)
{
    const Memoria memoria(*this);
    GravaLog(ComandoLOG);
    constexpr int finalidadeSintegra = 7;
    if (finalidade != finalidadeSintegra)
        throw ERURoECFErro(QStringLiteral("A impressora %1 gera somente o arquivo do Sintegra (finalidade 7), a partir "
                                          "das suas reduções Z.")
                               .arg(ModeloStr()));
    const QDate de = dataInicial.date(), ate = dataFinal.date();
    QStringList linhas;
    QFile f(NomeArqSintegra());
    if (f.open(QIODevice::ReadOnly)) {
        for (const QString &l : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            const QDate dia = QDate::fromString(l.mid(3, 8), QStringLiteral("yyyyMMdd"));
            if (l.startsWith(QStringLiteral("60")) && dia.isValid() && dia >= de && dia <= ate)
                linhas << l;
        }
    }
    if (linhas.isEmpty())
        throw ERURoECFErro(QStringLiteral("A impressora %1 não tem redução Z de %2 a %3: não há registros do Sintegra "
                                          "a gerar.")
                               .arg(ModeloStr(), de.toString(QStringLiteral("dd/MM/yyyy")),
                                    ate.toString(QStringLiteral("dd/MM/yyyy"))));
    QSaveFile saida(nomeArquivo);
    if (!saida.open(QIODevice::WriteOnly)
        || saida.write((linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0 || !saida.commit())
        throw ERURoECFErro(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(nomeArquivo, saida.errorString()));
}
