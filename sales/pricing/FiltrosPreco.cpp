#include "sales/pricing/FiltrosPreco.h"

#include "core/TCriadorLookup.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QRegularExpression>
#include <QStringList>

namespace kv {

FiltroCodigo CriaFiltroCodigo(QWidget *pai, const QString &nome, const QString &rotulo, int y,
                              TProvedorSQL provedor, bool multiplo)
{
    FiltroCodigo f;
    auto *l = new TLabel(pai, rotulo);
    l->SetBounds(8, y + 3, 110, 16);
    f.codigo = new TEdit(pai);
    f.codigo->SetName(QStringLiteral("Edit") + nome);
    f.codigo->SetBounds(120, y, 70, 22);
    f.botao = new TBitBtn(pai);
    f.botao->SetName(QStringLiteral("bb") + nome);
    f.botao->SetBounds(194, y, 24, 22);
    f.descricao = new TEdit(pai);
    f.descricao->SetName(QStringLiteral("Edit") + nome + QStringLiteral("Des"));
    f.descricao->SetBounds(222, y, 300, 22);
    f.descricao->SetReadOnly(true);
    auto *lookup = new TCriadorLookup(f.codigo, {f.descricao}, f.botao, std::move(provedor));
    lookup->MultiSelecao = multiplo;
    return f;
}

TProvedorSQL ProvedorFixo(const QString &porCodigo, const QString &busca)
{
    return [porCodigo, busca](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = porCodigo;
        else if (tipo == 2)
            sql = busca;
    };
}

int CodigoDoFiltro(const FiltroCodigo &filtro)
{
    return filtro.codigo->Text().trimmed().toInt();
}

QString CodigosDoFiltro(const FiltroCodigo &filtro)
{
    const QString texto = filtro.codigo->Text().trimmed();
    const QString lista = texto == QStringLiteral("VÁRIOS") ? filtro.descricao->Text() : texto;
    // The list reaches report statements: only whole numbers pass.
    QStringList codigos;
    for (const QString &parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong n = parte.trimmed().toLongLong(&ok);
        if (ok)
            codigos << QString::number(n);
    }
    return codigos.join(QLatin1Char(','));
}

} // namespace kv
