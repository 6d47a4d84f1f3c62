#pragma once
// Figures of the pricing tests, written as the cases give them.

#include "platform/db/Decimal.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QWidget>

#include <gtest/gtest.h>

inline kv::Decimal d(const char *texto)
{
    return kv::Decimal::fromString(QString::fromLatin1(texto));
}

// Compares to as many decimals as the expected figure is written with.
inline void comoEscrito(const kv::Decimal &obtido, const char *esperado)
{
    const kv::Decimal e = d(esperado);
    EXPECT_EQ(obtido.round(e.decimals(), kv::Rounding::HalfEven).toString(), e.toString()) << esperado;
}

// The bars of a pricing dialog's distribution chart; null without a chart.
inline QBarSet *barrasDistribuicao(const QWidget &dialogo)
{
    auto *vista = dialogo.findChild<QChartView *>(QStringLiteral("Distribuicao"));
    if (!vista || vista->chart()->series().isEmpty())
        return nullptr;
    auto *serie = qobject_cast<QBarSeries *>(vista->chart()->series().at(0));
    return serie && !serie->barSets().isEmpty() ? serie->barSets().at(0) : nullptr;
}
