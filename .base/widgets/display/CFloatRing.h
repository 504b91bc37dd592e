#pragma once

#include <cstddef>
#include <vector>

// A series of single-precision values of fixed capacity, oldest first: a
// value pushed into a full ring replaces the oldest in constant time.
class CFloatRing
{
public:
    explicit CFloatRing(std::size_t uCapacity) : m_afValues(uCapacity) {}

    void push(float fValue)
    {
        const std::size_t uCapacity = m_afValues.size();
        if (m_uCount < uCapacity) {
            m_afValues[(m_uFirst + m_uCount) % uCapacity] = fValue;
            ++m_uCount;
        } else {
            m_afValues[m_uFirst] = fValue;
            m_uFirst = (m_uFirst + 1) % uCapacity;
        }
    }
    void clear()
    {
        m_uFirst = 0;
        m_uCount = 0;
    }
    std::size_t size() const { return m_uCount; }
    std::size_t capacity() const { return m_afValues.size(); }
    // i counts from the oldest value.
    float operator[](std::size_t i) const { return m_afValues[(m_uFirst + i) % m_afValues.size()]; }

private:
    std::vector<float> m_afValues;
    std::size_t m_uFirst = 0;
    std::size_t m_uCount = 0;
};
